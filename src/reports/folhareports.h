#pragma once

#include "reports/report.h"

#include <QString>

// The lists of one payroll sheet, printed from the sheet window: by register type, by
// function, by bank, and the full list by register type kept for the sheets up to 2011.
namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString TituloFolhaPorTipo = QStringLiteral("FOLHA DE PAGAMENTO - POR TIPO DE CADASTRO");
inline const QString TituloFolhaPorFuncao = QStringLiteral("FOLHA DE PAGAMENTO - POR FUNÇÃO");
inline const QString TituloFolhaPorBanco = QStringLiteral("FOLHA DE PAGAMENTO - POR BANCO");
// The older list keeps the title of the current one.
inline const QString TituloFolhaAte2011 = TituloFolhaPorTipo;
// Printed in the title while the sheet is still open.
inline const QString TextoPrevia = QStringLiteral("PRÉVIA!");

// Each builder throws ReportError when the sheet does not exist and DbError when the
// database cannot be read. Landscape.
Report buildFolhaPorTipoReport(TdmPrincipal &dm, int codFolha);
Report buildFolhaPorFuncaoReport(TdmPrincipal &dm, int codFolha);
Report buildFolhaPorBancoReport(TdmPrincipal &dm, int codFolha);
Report buildFolhaAte2011Report(TdmPrincipal &dm, int codFolha);

// The menu commands of the sheet list: build and preview, errors shown to the person.
void imprimirFolhaPorTipo(TdmPrincipal &dm, Interaction &ui, int codFolha);
void imprimirFolhaPorFuncao(TdmPrincipal &dm, Interaction &ui, int codFolha);
void imprimirFolhaPorBanco(TdmPrincipal &dm, Interaction &ui, int codFolha);
void imprimirFolhaAte2011(TdmPrincipal &dm, Interaction &ui, int codFolha);

} // namespace kelm
