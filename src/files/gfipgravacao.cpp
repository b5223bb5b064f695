#include "files/gfipgravacao.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "files/fixedwidth.h"
#include "files/gfiparquivo.h"
#include "files/producedfile.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"

namespace kelm
{

GfipGravacao gravarArquivoGfip(TdmPrincipal &dm, Interaction &ui, const GfipCompetencia &competencia)
{
    GfipGravacao gravacao;
    gravacao.pessoas = consultaGfip(dm.connection(), competencia);
    if (gravacao.pessoas.isEmpty()) {
        ui.information(MsgGfipSemPagamentos);
        gravacao.resultado = GfipResultado::SemPagamentos;
        return gravacao;
    }

    QByteArray bytes;
    try {
        bytes = gfip::montaArquivo(competencia, SectorSettings(dm.connection()).read().nome, gravacao.pessoas);
    } catch (const RecordWidthError &error) {
        ui.error(error.message());
        gravacao.resultado = GfipResultado::Erro;
        return gravacao;
    }

    const QString path =
        ui.chooseSaveFile(FileKind::Gfip, GfipTituloSalvar, competencia.nomeArquivo(), GfipFiltroArquivo);
    if (path.isEmpty()) {
        ui.information(MsgGfipGravacaoCancelada);
        gravacao.resultado = GfipResultado::GravacaoCancelada;
        return gravacao;
    }
    try {
        writeProducedFile(SessionAudit(dm), path, bytes,
                          QStringLiteral("da GFIP %1/%2").arg(competencia.mes, 2, 10, QChar(u'0')).arg(competencia.ano));
    } catch (const FileWriteError &error) {
        ui.error(MsgGfipErroGravacao + error.message());
        gravacao.resultado = GfipResultado::Erro;
        return gravacao;
    } catch (const DbError &error) {
        ui.error(MsgGfipErroGravacao + error.message());
        gravacao.resultado = GfipResultado::Erro;
        return gravacao;
    }
    gravacao.resultado = GfipResultado::Gravado;
    return gravacao;
}

} // namespace kelm
