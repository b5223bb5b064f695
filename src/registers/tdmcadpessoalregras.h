#pragma once

#include "util/bankdigits.h"

#include <QString>
#include <optional>

// Rules of the personnel register that need no database: the INSS number rules by register
// type, the account check-digit messages and the search modes of the list. The HR rules are
// those of imports/hrrules.h, the payment form that of registers/formapagamento.h.
namespace kelm
{

inline const QString NumeroInssZerado = QStringLiteral("00000000000");
// An empty NIT/PIS/PASEP where the register type requires one.
inline const QString MensagemNumeroInssObrigatorio =
    QStringLiteral("O NIT/PIS/PASEP é obrigatório para este tipo de cadastro.");
inline const QString CpfPagadorPensaoVazio = QStringLiteral("00000000000");
inline const QString TipoPensaoVazio = QStringLiteral("0");
inline const QString TipoPensaoBruto = QStringLiteral("1");
inline const QString TipoPensaoLiquido = QStringLiteral("2");

// Types whose INSS number is forced to "00000000000" on save.
bool tipoSemNumeroInss(const QString &tipo);
// Types whose INSS number is checked on save and gives the document kind.
bool tipoComNumeroInssValidado(const QString &tipo);

// The check the save applies to an INSS number: at least 11 characters; an 11th character
// "I", "P" or "S" passes as it is; otherwise the 11th is the mod-11 digit of the first ten.
// Throws ConversionError for a non-digit where a digit is read.
bool numeroInssValidoNaGravacao(const QString &numero);

// Kind of INSS document (1, 2 or 3) from the first ten characters of a number, compared as
// text with inclusive bounds; nullopt when they fall in no range.
std::optional<int> tipoDocInssDoNumero(const QString &numero);

// How the list's search box reads what is typed; the label cycles Nome → Matric → CPF.
enum class ModoBusca { Nome, Matricula, Cpf };
QString rotuloBusca(ModoBusca modo);
ModoBusca proximoModoBusca(ModoBusca modo);

} // namespace kelm
