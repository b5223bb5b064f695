#include "imports/importacaoplanilha.h"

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

} // namespace kelm
