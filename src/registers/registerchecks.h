#pragma once

#include "common/fielderror.h"

#include <QString>
#include <initializer_list>
#include <optional>

namespace kelm
{

// A text longer than its column. The windows cap what is typed; this catches whatever
// reaches a data module some other way, so a column never holds more than it was made for.
std::optional<FieldError> verificaTamanho(const QString &campo, const QString &valor, qsizetype maximo);

struct TamanhoCampo {
    const QString &campo;
    const QString &valor;
    qsizetype maximo;
};

// verificaTamanho over several fields, in the order given; the first refusal wins.
std::optional<FieldError> verificaTamanhos(std::initializer_list<TamanhoCampo> campos);

} // namespace kelm
