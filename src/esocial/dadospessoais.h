#pragma once

// The person's data the eSocial events need that the register did not keep: birth date, sex,
// race/colour and country of nationality. Checked and written here, audited.
#include "common/kelmerror.h"
#include "session/sessionaudit.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kelm::esocial
{

class DadosPessoaisErro : public KelmError
{
public:
    using KelmError::KelmError;
};

struct DadosPessoais {
    std::optional<QDate> nascimento;
    std::optional<QString> sexo;    // "M" or "F"
    std::optional<int> racaCor;     // 1 branca, 2 preta, 3 parda, 4 amarela, 5 indígena, 6 não informado
    std::optional<QString> paisNac; // three digits of the Tabela de Países (105 Brasil)
};

// Writes the values given for the registered person `cpf` with an audit event naming the
// fields. Refuses (DadosPessoaisErro, nothing written) an unknown CPF, a birth date before
// 1890 or in the future of `hoje`, and values outside the layout's lists.
void gravarDadosPessoais(const QSqlDatabase &db, const SessionAudit &audit, const QString &cpf,
                         const DadosPessoais &dados, const QDate &hoje);

} // namespace kelm::esocial
