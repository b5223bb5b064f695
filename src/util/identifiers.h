#pragma once

#include <QString>

namespace kelm
{

// What a check of an identifier found. Malformed is what the person is told about
// (the callers say it: `ValidaCPF`/`ValidaPIS` in registers/identificadores.h); the
// command line exits 0, 1 and 2 for the three.
enum class Veredito { Valido, Invalido, Malformado };

// CPF given as 11 digits without punctuation (not cleaned here). Valid when
// characters 10 and 11 are the check digits of characters 1 to 9. A missing or
// non-digit character among 1 to 9 is malformed; a text of 9 or 10 digits is
// simply invalid. All-equal digits are not refused.
Veredito verificaCPF(const QString &cpf);

// CNPJ in any punctuation, its first twelve characters digits or letters (the
// alphanumeric CNPJ issued from July 2026; lower case is read as upper case). True
// when characters 13 and 14 of the cleaned text are the check digits of characters
// 1 to 12; fewer than 14 characters after cleaning is not valid. Throws
// ConversionError for a comma among the first 14.
bool ValidaCNPJ(const QString &cnpj);

// A CNPJ as stored and checked: upper case, only digits, letters A-Z and commas
// kept (a comma stays so that the check can refuse it).
QString cnpjSemPontuacao(const QString &cnpj);

// PIS/PASEP/NIT as exactly 11 characters (not cleaned). Any other length is
// invalid; a non-digit character is malformed.
Veredito verificaPIS(const QString &pis);

// What the person is told about a malformed CPF or PIS/PASEP/NIT.
QString mensagemCPFMalformado(const QString &cpf);
QString mensagemPISMalformado(const QString &pis);

// Check digits from the leading digits of `text` (9 for the CPF, 12 for the
// CNPJ, 10 for the PIS); characters beyond those are ignored. Throw
// ConversionError when one of those characters is missing or not a digit (for the
// CNPJ, not a digit or a capital letter A-Z).
QString DigitosCPF(const QString &text);
QString DigitosCNPJ(const QString &text);
QString DigitoPIS(const QString &text);

} // namespace kelm
