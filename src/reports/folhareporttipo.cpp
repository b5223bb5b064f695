#include "reports/folhareportbandas.h"
#include "reports/folhareports.h"
#include "reports/reportformats.h"

namespace kelm
{

using namespace folhabandas;

namespace
{

QString tipoDoGrupo(const ReportRecord &registro)
{
    return registro.value(QStringLiteral("cod_tipocadastro")).toString();
}

} // namespace

Report buildFolhaPorTipoReport(TdmPrincipal &dm, int codFolha)
{
    const DadosFolha folha = lerDadosFolha(dm, codFolha);
    Report relatorio = relatorioDaFolha(dm, TituloFolhaPorTipo, folha, Cabecalho::Padrao);
    relatorio.records = itensPorTipo(dm, codFolha, false);
    montarLista(relatorio, QStringLiteral("cod_tipocadastro"), tipoDoGrupo,
                // The withholdings and the net beside the gross, so that the list checks the
                // month's payment against the bank's.
                {
                    {0, 26, QStringLiteral("CPF"), QStringLiteral("cpf_cadpessoal"), formats::cpfValue},
                    {27, 63, QStringLiteral("Nome"), QStringLiteral("nome_cadpessoal")},
                    {91, 25, QStringLiteral("Doc. INSS"), QStringLiteral("numdocinss_cadpessoal")},
                    {117, 24, QStringLiteral("Bruto"), QStringLiteral("salbruto_itemfolha"),
                     formats::moneyValue, true, true},
                    {142, 34, QStringLiteral("Auxílio Alimentação"), QStringLiteral("auxilioAlimentacao"),
                     formats::moneyValue, true, true},
                    {177, 22, QStringLiteral("INSS"), QStringLiteral("descinss_itemfolha"),
                     formats::moneyValue, true, true},
                    {200, 20, QStringLiteral("IR"), QStringLiteral("descir_itemfolha"), formats::moneyValue,
                     true, true},
                    {221, 24, QStringLiteral("Líquido"), QStringLiteral("salliq_itemfolha"),
                     formats::moneyValue, true, true},
                    {246, 28, QStringLiteral("Nº de dependentes"), QStringLiteral("numdepend"), {}, true},
                },
                91);
    adicionarSubListas(relatorio, dm, folha, {folha.dtLiquid, folha.dtPrevPag, folha.dtIni},
                       SubListas::PorTipo);
    return relatorio;
}

Report buildFolhaAte2011Report(TdmPrincipal &dm, int codFolha)
{
    const DadosFolha folha = lerDadosFolha(dm, codFolha);
    Report relatorio = relatorioDaFolha(dm, TituloFolhaAte2011, folha, Cabecalho::Ate2011);
    relatorio.records = itensPorTipo(dm, codFolha, true);
    // Ten columns across the landscape page: the amounts 22 mm apart from 120 mm on.
    auto valor = [](int ordem, const QString &legenda, const QString &campo) {
        return Coluna{120.0 + ordem * 22.0, 21, legenda, campo, formats::moneyValue, true, true};
    };
    montarLista(relatorio, QStringLiteral("cod_tipocadastro"), tipoDoGrupo,
                {
                    {0, 26, QStringLiteral("CPF"), QStringLiteral("cpf_cadpessoal"), formats::cpfValue},
                    {27, 65, QStringLiteral("Nome"), QStringLiteral("nome_cadpessoal")},
                    {93, 26, QStringLiteral("Doc. INSS"), QStringLiteral("numdocinss_cadpessoal")},
                    valor(0, QStringLiteral("Bruto"), QStringLiteral("salbruto_itemfolha")),
                    valor(1, QStringLiteral("Pensão"), QStringLiteral("descpensao_itemfolha")),
                    {164, 18, QStringLiteral("Nº depend."), QStringLiteral("numdepend"), {}, true},
                    valor(3, QStringLiteral("INSS"), QStringLiteral("descinss_itemfolha")),
                    valor(4, QStringLiteral("INSS devol."), QStringLiteral("descInssDevolvido")),
                    valor(5, QStringLiteral("IR"), QStringLiteral("descir_itemfolha")),
                    valor(6, QStringLiteral("Líquido"), QStringLiteral("salliq_itemfolha")),
                },
                93);
    adicionarSubListas(relatorio, dm, folha, {folha.dtLiquid, folha.dtPrevPag, folha.dtIni},
                       SubListas::Ate2011);
    return relatorio;
}

} // namespace kelm
