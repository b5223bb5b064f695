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

QString textoTotalErros(int total)
{
    return QStringLiteral("Total:  ") + QString::number(total) + QStringLiteral(" erro(s)");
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

TabelaPlanilha lerPlanilhaImportacao(const QString &caminho, const QStringList &colunas)
{
    if (caminho.size() > tamanhoMaximoCaminhoPlanilha())
        throw PlanilhaErro(QStringLiteral("O caminho do arquivo tem mais de %1 caracteres; "
                                          "mova a planilha para uma pasta de caminho mais curto.")
                               .arg(tamanhoMaximoCaminhoPlanilha()));
    const PlanilhaXls planilha(caminho);
    return planilha.ler(PlanilhaImportacao, colunas);
}

ImportacaoPlanilha::ImportacaoPlanilha(Interaction &ui, QStringList titulos)
    : m_ui(ui)
    , m_titulos(std::move(titulos))
{
}

bool ImportacaoPlanilha::abrirPlanilha(const QString &caminho)
{
    fecharPlanilha();
    try {
        m_linhas = lerPlanilhaImportacao(caminho, m_titulos).linhas;
    } catch (const PlanilhaErro &erro) {
        m_ui.plain(mensagemErroArquivoExcel(erro.message()));
        return false;
    }
    return true;
}

ImportacaoPlanilha::Resultado ImportacaoPlanilha::percorrer(bool confirmar,
                                                            const AoTerminarLinha &aoTerminarLinha)
{
    Resultado resultado;
    const auto interromper = [&](const QString &erro) {
        m_ui.plain(mensagemErroGravacao(erro));
        fecharPlanilha();
        resultado.situacao = Situacao::Interrompida;
        return resultado;
    };
    // A copy: a failure closes the spreadsheet while its rows are being read.
    const QList<QStringList> linhas = m_linhas.value_or(QList<QStringList>());
    try {
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QStringList &linha = linhas.at(i);
            if (ignorarLinha(linha))
                continue;
            const QStringList erros = validarLinha(linha);
            resultado.erros.append(erros);
            if (aoTerminarLinha)
                aoTerminarLinha(int(i), erros, int(resultado.erros.size()));
            if (confirmar && erros.isEmpty()) {
                gravarLinha(linha);
                ++resultado.gravadas;
            }
        }
    } catch (const HrUnavailable &erro) {
        return interromper(erro.message());
    } catch (const DbError &erro) {
        return interromper(erro.message());
    } catch (const ConversionError &erro) {
        return interromper(erro.message());
    }
    m_ui.information(MensagemProcessoRealizado);
    resultado.situacao = Situacao::Concluida;
    return resultado;
}

} // namespace kelm
