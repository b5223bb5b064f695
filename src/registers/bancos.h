#pragma once

// The names of the banks a payer most often uses, by their three-digit code in the Banco
// Central's list of participants of the clearing systems (STR/COMPE).
#include <QString>
#include <optional>

namespace kelm
{

// The bank's name as the payer register keeps it (capitals, at most 30 characters), or none
// for a code the list does not hold.
std::optional<QString> nomeDoBanco(const QString &codigo);

} // namespace kelm
