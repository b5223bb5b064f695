#include "reports/folhareportbandas.h"
#include "reports/folhareports.h"
#include "reports/reportformats.h"

namespace kelm
{

using namespace folhabandas;

namespace
{

const QString BancoOrdemPagamento = QStringLiteral("000");

bool ordemDePagamento(const ReportRecord &registro)
{
    return registro.value(QStringLiteral("numbanco")).toString().trimmed() == BancoOrdemPagamento;
}

QString semZerosAEsquerda(const QString &texto)
{
    const QString limpo = texto.trimmed();
    qsizetype inicio = 0;
    while (inicio < limpo.size() && limpo.at(inicio) == u'0')
        ++inicio;
    return limpo.mid(inicio);
}

} // namespace

Report buildFolhaPorBancoReport(TdmPrincipal &dm, int codFolha)
{
    const DadosFolha folha = lerDadosFolha(dm, codFolha);
    Report relatorio = relatorioDaFolha(dm, TituloFolhaPorBanco, folha, Cabecalho::Banco);
    relatorio.records = itensPorBanco(dm, codFolha);
    // A payment order has no bank data to print.
    for (ReportRecord &registro : relatorio.records) {
        const bool ordem = ordemDePagamento(registro);
        registro.insert(QStringLiteral("agenciaImpressa"),
                        ordem ? QString()
                              : semZerosAEsquerda(registro.value(QStringLiteral("agencia")).toString()));
        registro.insert(QStringLiteral("contaImpressa"),
                        ordem ? QString()
                              : semZerosAEsquerda(registro.value(QStringLiteral("conta")).toString()) +
                                    registro.value(QStringLiteral("dacconta")).toString().trimmed());
    }
    montarLista(
        relatorio, QStringLiteral("numbanco"),
        [](const ReportRecord &registro) {
            return ordemDePagamento(registro)
                       ? QStringLiteral("Ordem de Pagamento")
                       : QStringLiteral("Banco: ") + registro.value(QStringLiteral("numbanco")).toString();
        },
        {
            {0, 85, QStringLiteral("Nome"), QStringLiteral("nome")},
            {87, 28, QStringLiteral("CPF"), QStringLiteral("cpf_cadpessoal"), formats::cpfValue},
            {117, 55, QStringLiteral("Tipo de Cadastro"), QStringLiteral("cod_tipocadastro")},
            {174, 30, QStringLiteral("Identidade"), QStringLiteral("rg")},
            {206, 20, QStringLiteral("Órgão"), QStringLiteral("orgaorg")},
            {228, 18, QStringLiteral("Agência"), QStringLiteral("agenciaImpressa")},
            {248, 26, QStringLiteral("Conta"), QStringLiteral("contaImpressa")},
        },
        87, Legendas::NaPagina);
    return relatorio;
}

} // namespace kelm
