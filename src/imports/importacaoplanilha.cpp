#include "imports/importacaoplanilha.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "hr/hrdirectory.h"
#include "util/conversionerror.h"

namespace kelm
{

QString mensagemErroArquivoExcel(const QString &erro)
{
    return QStringLiteral("ERRO NO ARQUIVO EXCEL!  (") + erro + u')';
}

QString mensagemErroGravacao(const QString &erro)
{
    return QStringLiteral("ERRO NA GRAVAÇÃO DOS DADOS! (") + erro + u')';
}

QString mensagemProcessoConcluido(bool confirmado, int incluidas, int atualizadas, int comErro, int erros)
{
    // A check writes nothing, whatever it found: it must not read like an import.
    if (!confirmado)
        return QStringLiteral("Verificação concluída: nada foi gravado; %1 erro(s).").arg(erros);
    return QStringLiteral("%1 %2 incluída(s), %3 atualizada(s), %4 com erro.")
        .arg(comErro == 0 ? MensagemProcessoRealizado : QStringLiteral("PROCESSO REALIZADO COM ERROS!"))
        .arg(incluidas)
        .arg(atualizadas)
        .arg(comErro);
}

QString mensagemProcessoCancelado(int gravados)
{
    return QStringLiteral("PROCESSO CANCELADO! ") + QString::number(gravados) +
           QStringLiteral(" registro(s) gravado(s).");
}

QString textoTotalErros(int total)
{
    return QStringLiteral("Total:  ") + QString::number(total) + QStringLiteral(" erro(s)");
}

QString textoErrosNaoListados(int quantos)
{
    return QStringLiteral("... e mais %1 erro(s) não listado(s).").arg(quantos);
}

QStringList ImportacaoPlanilha::Resultado::errosListados() const
{
    QStringList linhas = erros;
    if (totalErros > erros.size())
        linhas.append(textoErrosNaoListados(totalErros - int(erros.size())));
    return linhas;
}

QString linhaErroImportacao(const QString &motivo, const QString &cpf, const QString &nome)
{
    return linhaErroImportacao(motivo, cpf) + QStringLiteral("   NOME: ") + nome;
}

QString linhaErroImportacao(const QString &motivo, const QString &cpf)
{
    return u'[' + motivo + QStringLiteral("]   CPF: ") + cpf;
}

int tamanhoMaximoCaminhoPlanilha()
{
    // The connection text was the provider, the path and the driver settings; the path
    // opened as long as "Extended Properties=Excel 8.0" survived the cut at 200.
    constexpr int LimiteConexao = 200;
    const QString antes = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
    const QString depois = QStringLiteral(";Extended Properties=Excel 8.0");
    return LimiteConexao - int(antes.size()) - int(depois.size());
}

std::unique_ptr<PlanilhaImportacao> abrirPlanilhaImportacao(const QString &caminho,
                                                            const QList<ColunaPlanilha> &colunas)
{
    if (caminho.size() > tamanhoMaximoCaminhoPlanilha())
        throw PlanilhaErro(QStringLiteral("O caminho do arquivo tem mais de %1 caracteres; "
                                          "mova a planilha para uma pasta de caminho mais curto.")
                               .arg(tamanhoMaximoCaminhoPlanilha()));
    return std::make_unique<PlanilhaImportacao>(caminho, colunas);
}

TabelaPlanilha lerPlanilhaImportacao(const QString &caminho, const QList<ColunaPlanilha> &colunas)
{
    TabelaPlanilha tabela;
    for (const ColunaPlanilha &coluna : colunas)
        tabela.colunas.append(coluna.titulo);
    abrirPlanilhaImportacao(caminho, colunas)->percorrer([&tabela](const QStringList &linha) {
        tabela.linhas.append(linha);
        return true;
    });
    return tabela;
}

TabelaPlanilha lerPlanilhaImportacao(const QString &caminho, const QStringList &titulos)
{
    QList<ColunaPlanilha> colunas;
    for (const QString &titulo : titulos)
        colunas.append({titulo, 0});
    return lerPlanilhaImportacao(caminho, colunas);
}

ImportacaoPlanilha::ImportacaoPlanilha(Interaction &ui, QList<ColunaPlanilha> colunas, SessionAudit auditoria)
    : m_ui(ui)
    , m_colunas(std::move(colunas))
    , m_auditoria(auditoria)
{
}

ImportacaoPlanilha::~ImportacaoPlanilha() = default;

void ImportacaoPlanilha::fecharPlanilha()
{
    m_planilha.reset();
    m_totalLinhas = 0;
}

bool ImportacaoPlanilha::abrirPlanilha(const QString &caminho)
{
    fecharPlanilha();
    try {
        auto planilha = abrirPlanilhaImportacao(caminho, m_colunas);
        const int total = planilha->contarLinhas();
        m_planilha = std::move(planilha);
        m_totalLinhas = total;
        m_arquivoNoHistorico = eventoArquivo(caminho);
    } catch (const PlanilhaErro &erro) {
        m_ui.plain(mensagemErroArquivoExcel(erro.message()));
        return false;
    }
    return true;
}

QList<QStringList> ImportacaoPlanilha::linhas(int maximo) const
{
    QList<QStringList> linhas;
    if (m_planilha && maximo > 0) {
        m_planilha->percorrer([&linhas, maximo](const QStringList &linha) {
            linhas.append(linha);
            return linhas.size() < maximo;
        });
    }
    return linhas;
}

ImportacaoPlanilha::Resultado ImportacaoPlanilha::percorrer(bool confirmar,
                                                            const AoTerminarLinha &aoTerminarLinha)
{
    Resultado resultado;
    // The file last: the history keeps 150 characters of an event.
    const QString destino = QStringLiteral("; ") + destinoNoHistorico() + u';';
    const QString arquivo = QStringLiteral(" Arquivo: ") + m_arquivoNoHistorico + u';';
    bool iniciada = false;
    // The end of a run that wrote or could write rows; a failure to record it is told after the
    // run's own message, the rows written staying as they are.
    const auto registrarFim = [&](const QString &como) {
        if (!iniciada)
            return;
        try {
            m_auditoria.record(QStringLiteral("Importação de planilha ") + como + destino +
                               QStringLiteral(" Registros gravados: %1;").arg(resultado.gravadas) + arquivo);
        } catch (const DbError &erro) {
            m_ui.error(erro.message());
        }
    };
    const auto interromper = [&](const QString &erro) {
        m_ui.plain(mensagemErroGravacao(erro));
        fecharPlanilha();
        resultado.situacao = Situacao::Interrompida;
        registrarFim(QStringLiteral("interrompida"));
        return resultado;
    };
    if (!m_planilha)
        return resultado;
    m_cancelar = false;
    try {
        if (confirmar) {
            m_auditoria.record(QStringLiteral("Importação de planilha iniciada") + destino + arquivo);
            iniciada = true;
        }
        int i = -1;
        // The file is read again, a row at a time; a failure closes the spreadsheet only once
        // the reading has stopped.
        m_planilha->percorrer([&](const QStringList &linha) {
            ++i;
            if (m_cancelar)
                return false;
            if (ignorarLinha(linha)) {
                // No error line and no count; the progress still moves on to the last row.
                if (aoTerminarLinha)
                    aoTerminarLinha(i, {}, resultado.totalErros);
                return true;
            }
            const QStringList erros = validarLinha(linha);
            const QStringList listados = erros.mid(0, MaximoLinhasErro - resultado.erros.size());
            resultado.erros.append(listados);
            resultado.totalErros += int(erros.size());
            if (!erros.isEmpty())
                ++resultado.comErro;
            if (aoTerminarLinha)
                aoTerminarLinha(i, listados, resultado.totalErros);
            if (confirmar && erros.isEmpty()) {
                const bool atualiza = atualizaRegistro(linha);
                gravarLinha(linha);
                ++resultado.gravadas;
                if (atualiza)
                    ++resultado.atualizadas;
            }
            return true;
        });
    } catch (const HrUnavailable &erro) {
        return interromper(erro.message());
    } catch (const DbError &erro) {
        return interromper(erro.message());
    } catch (const ConversionError &erro) {
        return interromper(erro.message());
    } catch (const PlanilhaErro &erro) {
        // The file changed or vanished since it was opened.
        m_ui.plain(mensagemErroArquivoExcel(erro.message()));
        fecharPlanilha();
        resultado.situacao = Situacao::Interrompida;
        registrarFim(QStringLiteral("interrompida"));
        return resultado;
    }
    if (m_cancelar) {
        m_cancelar = false;
        m_ui.information(mensagemProcessoCancelado(resultado.gravadas));
        resultado.situacao = Situacao::Cancelada;
        registrarFim(QStringLiteral("cancelada"));
        return resultado;
    }
    m_ui.information(mensagemProcessoConcluido(confirmar, resultado.gravadas - resultado.atualizadas,
                                               resultado.atualizadas, resultado.comErro,
                                               resultado.totalErros));
    resultado.situacao = Situacao::Concluida;
    registrarFim(QStringLiteral("concluída"));
    return resultado;
}

} // namespace kelm
