#include "reports/gfipgeracao.h"

#include "common/interaction.h"
#include "files/fixedwidth.h"
#include "files/gfiparquivo.h"
#include "reports/gfipreport.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"

namespace kelm
{

GfipResultado gerarGfip(TdmPrincipal &dm, Interaction &ui, const GfipCompetencia &competencia)
{
    const QList<GfipPessoa> pessoas = consultaGfip(dm.connection(), competencia);
    if (pessoas.isEmpty()) {
        ui.information(MsgGfipSemPagamentos);
        return GfipResultado::SemPagamentos;
    }

    QByteArray bytes;
    try {
        bytes = gfip::montaArquivo(competencia, SectorSettings(dm.connection()).read().nome, pessoas);
    } catch (const RecordWidthError &error) {
        ui.error(error.message());
        return GfipResultado::Erro;
    }

    GfipResultado resultado = GfipResultado::Gravado;
    const QString path =
        ui.chooseSaveFile(FileKind::Gfip, GfipTituloSalvar, competencia.nomeArquivo(), GfipFiltroArquivo);
    if (path.isEmpty()) {
        ui.information(MsgGfipGravacaoCancelada);
        resultado = GfipResultado::GravacaoCancelada;
    } else {
        try {
            writeFileAtomically(path, bytes);
        } catch (const RecordWidthError &error) {
            ui.error(MsgGfipErroGravacao + error.message());
            return GfipResultado::Erro;
        }
    }
    // The report is printed even when the file was not saved: it is the month's record.
    ui.preview(buildGfipReport(dm, competencia, pessoas));
    return resultado;
}

} // namespace kelm
