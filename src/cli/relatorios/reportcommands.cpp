#include "cli/relatorios/reportcommands.h"
#include "reports/gfipreport.h"
#include "reports/reportrenderer.h"

namespace kelm::cli
{

void addReportCommands(CommandMap &commands)
{
    commands[QStringLiteral("report")] = runReport;
    commands[QStringLiteral("gfip")] = [](const Context &context) {
        return runGfip(context, [](TdmPrincipal &dm, const GfipCompetencia &competencia,
                                   const QList<GfipPessoa> &pessoas, const QString &pdf) {
            return renderToPdf(buildGfipReport(dm, competencia, pessoas), pdf);
        });
    };
}

} // namespace kelm::cli
