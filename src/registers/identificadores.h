#pragma once

#include <QString>

namespace kelm
{

class Interaction;

// The identifier checks as the register's windows and imports say them: true when valid;
// a malformed value is told to the person ("ERRO NA VALIDAÇÃO DO CPF: ..."), an invalid
// one is left to the caller's own message.
bool ValidaCPF(const QString &cpf, Interaction &ui);
bool ValidaPIS(const QString &pis, Interaction &ui);

} // namespace kelm
