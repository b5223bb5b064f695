#include "reports/folhareportbandas.h"
#include "reports/folhareports.h"
#include "reports/reportformats.h"

namespace kelm
{

using namespace folhabandas;

namespace
{

const QString FuncaoPorValor = QStringLiteral("NENHUMA");

// Items paid by a plain value carry the function "NENHUMA".
QString tituloDaFuncao(const ReportRecord &registro)
{
    const QString funcao = registro.value(QStringLiteral("nome_funcao")).toString();
    if (funcao == FuncaoPorValor)
        return QStringLiteral("Pagamentos por Valor");
    return QStringLiteral("Função: ") + funcao + QStringLiteral("      Unidade da Função: R$ ") +
           formats::money(formats::toMoney(registro.value(QStringLiteral("valunidade_funcao"))));
}

QDate primeiraData(const ReportRecords &registros, const QString &coluna, const QDate &senaoHouver)
{
    if (registros.isEmpty())
        return senaoHouver;
    const QDate dia = registros.first().value(coluna).toDate();
    return dia.isValid() ? dia : senaoHouver;
}

} // namespace

Report buildFolhaPorFuncaoReport(TdmPrincipal &dm, int codFolha)
{
    const DadosFolha folha = lerDadosFolha(dm, codFolha);
    Report relatorio = relatorioDaFolha(dm, TituloFolhaPorFuncao, folha, Cabecalho::Padrao);
    relatorio.records = itensPorFuncao(dm, codFolha);
    montarLista(
        relatorio, QStringLiteral("nome_funcao"), tituloDaFuncao,
        {
            {0, 28, QStringLiteral("CPF"), QStringLiteral("cpf_cadpessoal"), formats::cpfValue},
            {30, 85, QStringLiteral("Nome"), QStringLiteral("nome_cadpessoal")},
            {117, 28, QStringLiteral("Doc INSS"), QStringLiteral("numdocinss_cadpessoal")},
            {147, 25, QStringLiteral("Qtd. Função"), QStringLiteral("qtd_funcao"), formats::moneyValue, true,
             true},
            {175, 30, QStringLiteral("Bruto"), QStringLiteral("salbruto_itemfolha"), formats::moneyValue,
             true, true},
            {208, 34, QStringLiteral("Auxílio Alimentação"), QStringLiteral("auxilioAlimentacao"),
             formats::moneyValue, true, true},
            {244, 30, QStringLiteral("Nº de dependentes"), QStringLiteral("numdepend_cadpessoal"), {}, true},
        },
        117);
    // The headings name the listed items' months, which are the sheet's for items created in it.
    const ReportRecords &itens = relatorio.records;
    adicionarSubListas(relatorio, dm, folha,
                       {primeiraData(itens, QStringLiteral("dtliquid_folha"), folha.dtLiquid),
                        primeiraData(itens, QStringLiteral("dtprevpag_itemfolha"), folha.dtPrevPag),
                        primeiraData(itens, QStringLiteral("dtini_folha"), folha.dtIni)},
                       SubListas::PorFuncao);
    return relatorio;
}

} // namespace kelm
