#include "common/interaction.h"
#include "db/dberror.h"
#include "reports/folhareports.h"

namespace kelm
{

namespace
{

// Builds the list for the sheet and previews it; what keeps it from printing is told.
void imprimir(Interaction &ui, const std::function<Report()> &montar)
{
    try {
        ui.preview(montar());
    } catch (const ReportError &error) {
        ui.error(error.message());
    } catch (const DbError &error) {
        ui.error(error.message());
    }
}

} // namespace

void imprimirFolhaPorTipo(TdmPrincipal &dm, Interaction &ui, int codFolha)
{
    imprimir(ui, [&] { return buildFolhaPorTipoReport(dm, codFolha); });
}

void imprimirFolhaPorFuncao(TdmPrincipal &dm, Interaction &ui, int codFolha)
{
    imprimir(ui, [&] { return buildFolhaPorFuncaoReport(dm, codFolha); });
}

void imprimirFolhaPorBanco(TdmPrincipal &dm, Interaction &ui, int codFolha)
{
    imprimir(ui, [&] { return buildFolhaPorBancoReport(dm, codFolha); });
}

void imprimirFolhaAte2011(TdmPrincipal &dm, Interaction &ui, int codFolha)
{
    imprimir(ui, [&] { return buildFolhaAte2011Report(dm, codFolha); });
}

} // namespace kelm
