#pragma once

#include "reports/report.h"

#include <QString>

// The payment statements ("comprovantes") handed to the people paid by a sheet: one page per
// person, printed from the sheet's item search page.
namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString TituloComprovante = QStringLiteral("Comprovante de Pagamento");
inline const QString SubtituloComprovante = QStringLiteral("Prestação de Serviços - Pessoa Física");
inline const QString MsgFolhaVazia = QStringLiteral("Essa Folha de Pagamento está vazia.");

// The statement of the item of `cpf`, or with an empty `cpf` one per item of the sheet,
// by name. Throws ReportError (MsgFolhaVazia) when the sheet has no items and when `cpf`
// has no item in it. Portrait.
Report buildComprovanteReport(TdmPrincipal &dm, int codFolha, const QString &cpf = {});

// "Imprimir Comprovante Individual" and "Imprimir Todos Comprovantes": an empty sheet is
// told so and nothing is previewed; the individual one with no CPF prints nothing.
void imprimirComprovanteIndividual(TdmPrincipal &dm, Interaction &ui, int codFolha, const QString &cpf);
void imprimirTodosComprovantes(TdmPrincipal &dm, Interaction &ui, int codFolha);

} // namespace kelm
