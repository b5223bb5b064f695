#include "reports/gfipgeracao.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "files/fixedwidth.h"
#include "files/gfiparquivo.h"
#include "files/producedfile.h"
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
            writeProducedFile(SessionAudit(dm), path, bytes,
                              QStringLiteral("da GFIP %1/%2")
                                  .arg(competencia.mes, 2, 10, QChar(u'0'))
                                  .arg(competencia.ano));
        } catch (const FileWriteError &error) {
            ui.error(MsgGfipErroGravacao + error.message());
            return GfipResultado::Erro;
        } catch (const DbError &error) {
            ui.error(MsgGfipErroGravacao + error.message());
            return GfipResultado::Erro;
        }
    }
    // The report is printed even when the file was not saved: it is the month's record.
    if (ui.wantsPreview())
        ui.preview(buildGfipReport(dm, competencia, pessoas));
    return resultado;
}

} // namespace kelm
