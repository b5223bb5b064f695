#pragma once

#include "files/gfip.h"

#include <QList>
#include <QString>

namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString MsgGfipCompetenciaInvalida = QStringLiteral("Período de competência inválido.");
inline const QString MsgGfipCanceladaUsuario =
    QStringLiteral("Gravação de arquivos GFIP cancelada pelo usuário.");
inline const QString MsgGfipSemPagamentos =
    QStringLiteral("Não existem pagamentos para este período de competência.");
inline const QString MsgGfipGravacaoCancelada = QStringLiteral("Gravação do arquivo cancelada pelo usuário.");
inline const QString MsgGfipErroGravacao = QStringLiteral("Ocorreu o seguinte erro ao gravar o arquivo: ");
inline const QString GfipFiltroArquivo = QStringLiteral("Texto Simples (*.txt *.TXT)");
inline const QString GfipTituloSalvar = QStringLiteral("Selecione o local para gravação do arquivo...");

enum class GfipResultado {
    Gravado,           // file written, report shown
    SemPagamentos,     // nothing paid in the month: no file, no report
    GravacaoCancelada, // save dialog cancelled: no file, report shown
    Erro,              // a record that does not fit or a file that cannot be written
};

struct GfipGravacao {
    GfipResultado resultado = GfipResultado::Erro;
    QList<GfipPessoa> pessoas; // the month's people, for the report
    // The report is printed even when the file was not saved: it is the month's record.
    bool pedeRelatorio() const
    {
        return resultado == GfipResultado::Gravado || resultado == GfipResultado::GravacaoCancelada;
    }
};

// The GFIP file once the competence is chosen: builds the whole file in memory (so a record
// that does not fit stops everything before the disk is touched), asks where to save it and
// writes it. Every stop is told through `ui`. The report is the caller's (reports/gfipgeracao.h),
// so that the file alone needs no painting library.
GfipGravacao gravarArquivoGfip(TdmPrincipal &dm, Interaction &ui, const GfipCompetencia &competencia);

} // namespace kelm
