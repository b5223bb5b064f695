#include "reports/gfipgeracao.h"

#include "common/interaction.h"
#include "reports/gfipreport.h"

namespace kelm
{

GfipResultado gerarGfip(TdmPrincipal &dm, Interaction &ui, const GfipCompetencia &competencia)
{
    const GfipGravacao gravacao = gravarArquivoGfip(dm, ui, competencia);
    if (gravacao.pedeRelatorio() && ui.wantsPreview())
        ui.preview(buildGfipReport(dm, competencia, gravacao.pessoas));
    return gravacao.resultado;
}

} // namespace kelm
