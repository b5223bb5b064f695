#include "reports/folhareportbandas.h"

#include "reports/folhareports.h"
#include "reports/reportformats.h"
#include "reports/standardbands.h"
#include "util/dates.h"

namespace kelm::folhabandas
{

namespace
{

constexpr qreal Linha = 4.5;

// Sub-list columns, in millimetres across the landscape band.
constexpr qreal XCpf = 0;
constexpr qreal XNome = 30;
constexpr qreal XFolha = 132;
constexpr qreal XData = 155;
constexpr qreal XBruto = 185;
constexpr qreal XImposto = 225;
constexpr qreal LarguraValor = 35;

QString dataTexto(const QDate &dia)
{
    return dates::toDisplay(dia);
}

QString mesTexto(const QDate &dia)
{
    return dia.isValid() ? formats::monthHeading(dia) : QString();
}

// Label and value side by side, the value right after the label.
void rotulo(Band &banda, qreal x, qreal y, qreal larguraRotulo, const QString &legenda, const QString &valor,
            qreal larguraValor)
{
    banda.add(ReportItem::caption(QRectF(x, y, larguraRotulo, Linha), legenda, negrito().size(9)));
    banda.add(ReportItem::caption(QRectF(x + larguraRotulo, y, larguraValor, Linha), valor, texto().size(9)));
}

// A nested list as wide as the report it prints in.
Report subLista(const Report &pai, const QString &titulo)
{
    Report sub;
    sub.orientation = pai.orientation;
    sub.margins = pai.margins;
    sub.standardTitleBlock = false;
    sub.standardPageFooter = false;
    sub.titleBand.height = 8;
    sub.titleBand.add(ReportItem::caption(QRectF(0, 2.5, pai.bandWidth(), 5), titulo, negrito().size(10)));
    return sub;
}

Band legendas(qreal largura, const QList<std::pair<QRectF, QString>> &colunas, qreal altura = 5.5)
{
    Band banda;
    banda.height = altura;
    for (const auto &[retangulo, legenda] : colunas) {
        const bool valor = retangulo.x() >= XBruto - 1;
        banda.add(ReportItem::caption(retangulo, legenda, valor ? negrito().right() : negrito()));
    }
    banda.add(ReportItem::rule(QRectF(0, altura - 0.4, largura, 0.2)));
    return banda;
}

// Other payments of the month, grouped by CPF: INSS (liquidated in the month) or IR (paid).
Report outrosPagamentos(const Report &pai, const QString &titulo, ReportRecords registros, bool inss)
{
    const qreal largura = pai.bandWidth();
    Report sub = subLista(pai, titulo);
    sub.records = std::move(registros);
    const QString coluna = inss ? QStringLiteral("descinss_itemfolha") : QStringLiteral("descir_itemfolha");
    const QString data = inss ? QStringLiteral("dtliquid_folha") : QStringLiteral("dtprevpag_itemfolha");

    ReportGroup cpf = ReportGroup::byColumn(QStringLiteral("cpf_cadpessoal"));
    cpf.keepTogether = true;
    cpf.header = legendas(
        largura,
        {{QRectF(XCpf, 1, 28, 4), QStringLiteral("CPF")},
         {QRectF(XNome, 1, 100, 4), QStringLiteral("Nome")},
         {QRectF(XFolha, 1, 20, 4), QStringLiteral("Folha")},
         {QRectF(XData, 1, 28, 4), inss ? QStringLiteral("Dt. de Liquid.") : QStringLiteral("Dt. de Pgto.")},
         {QRectF(XBruto, 1, LarguraValor, 4), QStringLiteral("Bruto")},
         {QRectF(XImposto, 1, LarguraValor, 4), inss ? QStringLiteral("INSS") : QStringLiteral("IR")}});
    cpf.footer.height = 6;
    cpf.footer
        .add(ReportItem::caption(QRectF(XData - 55, 0.8, 80, 4),
                                 QStringLiteral("Totais de outros recebimentos no mês:"), negrito()))
        .add(ReportItem::sum(QRectF(XBruto, 0.8, LarguraValor, 4), QStringLiteral("salbruto_itemfolha"), 0,
                             formats::moneyValue, negrito().right()))
        .add(ReportItem::sum(QRectF(XImposto, 0.8, LarguraValor, 4), coluna, 0, formats::moneyValue,
                             negrito().right()));
    sub.groups.append(cpf);

    sub.detail.height = Linha;
    sub.detail
        .add(ReportItem::field(QRectF(XCpf, 0.3, 28, 4), QStringLiteral("cpf_cadpessoal"), formats::cpfValue))
        .add(ReportItem::field(QRectF(XNome, 0.3, 100, 4), QStringLiteral("nome_cadpessoal")))
        .add(ReportItem::field(QRectF(XFolha, 0.3, 20, 4), QStringLiteral("cod_folha"),
                               formats::sheetCodeValue))
        .add(ReportItem::field(QRectF(XData, 0.3, 28, 4), data, formats::dateValue))
        .add(ReportItem::field(QRectF(XBruto, 0.3, LarguraValor, 4), QStringLiteral("salbruto_itemfolha"),
                               formats::moneyValue, texto().right()))
        .add(ReportItem::field(QRectF(XImposto, 0.3, LarguraValor, 4), coluna, formats::moneyValue,
                               texto().right()));
    return sub;
}

Report descontosDePensao(const Report &pai, ReportRecords registros)
{
    const qreal largura = pai.bandWidth();
    Report sub = subLista(pai, QStringLiteral("Pagamento de Descontos de Pensão"));
    sub.records = std::move(registros);
    struct Coluna {
        qreal x;
        qreal largura;
        QString legenda;
        QString campo;
        ReportFormat formato;
        bool valor;
    };
    const QList<Coluna> colunas{
        {0, 28, QStringLiteral("CPF descontado"), QStringLiteral("cpf_cadpessoal"), formats::cpfValue, false},
        {30, 28, QStringLiteral("CPF beneficiário"), QStringLiteral("cpf_pessoalpensao"), formats::cpfValue,
         false},
        {60, 75, QStringLiteral("Nome beneficiário"), QStringLiteral("nome_pessoalpensao"), {}, false},
        {137, 20, QStringLiteral("Percentual"), QStringLiteral("percent_pessoalpensao"), formats::moneyValue,
         true},
        {162, 35, QStringLiteral("Modalidade de desconto"), {}, {}, false},
        {197, 24, QStringLiteral("Bruto"), QStringLiteral("valorpensao_itemfolhapensao"), formats::moneyValue,
         true},
        {223, 24, QStringLiteral("IR"), QStringLiteral("descir_itemfolhapensao"), formats::moneyValue, true},
        {249, largura - 249, QStringLiteral("Líquido"), QStringLiteral("liqpensao_temfolhapensao"),
         formats::moneyValue, true},
    };
    sub.pageHeader.height = 5.5;
    sub.detail.height = Linha;
    sub.summary.height = 6.5;
    sub.summary.add(ReportItem::rule(QRectF(0, 0.5, largura, 0.2)))
        .add(ReportItem::caption(QRectF(120, 1.3, 75, 4), QStringLiteral("Totais de descontos de pensão:"),
                                 negrito()));
    for (const Coluna &c : colunas) {
        const TextStyle estilo = c.valor ? texto().right() : texto();
        sub.pageHeader.add(ReportItem::caption(QRectF(c.x, 1, c.largura, 4), c.legenda,
                                               c.valor ? negrito().right() : negrito()));
        if (c.campo.isEmpty()) {
            // Whether the pension is worked out before or after the withholdings.
            sub.detail.add(ReportItem::computed(
                QRectF(c.x, 0.3, c.largura, 4),
                [](const ReportRecord &registro) {
                    return registro.value(QStringLiteral("cod_modcalcpensao")).toInt() == 1
                               ? QStringLiteral("Antes")
                               : QStringLiteral("Depois");
                },
                estilo));
            continue;
        }
        sub.detail.add(ReportItem::field(QRectF(c.x, 0.3, c.largura, 4), c.campo, c.formato, estilo));
        if (c.x >= 197)
            sub.summary.add(ReportItem::sum(QRectF(c.x, 1.3, c.largura, 4), c.campo, ReportItem::WholeReport,
                                            formats::moneyValue, negrito().right()));
    }
    sub.pageHeader.add(ReportItem::rule(QRectF(0, 5.1, largura, 0.2)));
    return sub;
}

// Receipts from other sources; the list up to 2011 prints the INSS it works out instead of
// the INSS already discounted on them.
Report listaExternos(const Report &pai, const QString &titulo, ReportRecords registros,
                     const std::optional<FaixaInss> &calcularInss, bool ate2011)
{
    const qreal largura = pai.bandWidth();
    Report sub = subLista(pai, titulo);
    QString inss = QStringLiteral("descInssExt");
    if (ate2011) {
        inss = QStringLiteral("inssCalculado");
        for (ReportRecord &registro : registros) {
            // With no INSS row in force before the liquidation there is no rate to apply,
            // so nothing is owed: the column prints 0,00.
            const Money recebido = formats::toMoney(registro.value(QStringLiteral("valorreceb")));
            registro.insert(
                inss,
                QVariant::fromValue(calcularInss ? inssSobreRecebimentos(recebido, *calcularInss) : Money()));
        }
    }
    sub.records = std::move(registros);
    sub.pageHeader = legendas(largura, {{QRectF(XCpf, 1, 28, 4), QStringLiteral("CPF")},
                                        {QRectF(XNome, 1, 100, 4), QStringLiteral("Nome")},
                                        {QRectF(XBruto, 1, LarguraValor, 4),
                                         ate2011 ? QStringLiteral("Bruto") : QStringLiteral("Valor Bruto")},
                                        {QRectF(XImposto, 1, LarguraValor, 4), QStringLiteral("INSS")}});
    sub.detail.height = Linha;
    sub.detail
        .add(ReportItem::field(QRectF(XCpf, 0.3, 28, 4), QStringLiteral("cpf_cadpessoal"), formats::cpfValue))
        .add(ReportItem::field(QRectF(XNome, 0.3, 100, 4), QStringLiteral("nome_cadpessoal")))
        .add(ReportItem::field(QRectF(XBruto, 0.3, LarguraValor, 4), QStringLiteral("valorreceb"),
                               formats::moneyValue, texto().right()))
        .add(ReportItem::field(QRectF(XImposto, 0.3, LarguraValor, 4), inss, formats::moneyValue,
                               texto().right()));
    return sub;
}

} // namespace

const TextStyle &texto()
{
    static const TextStyle estilo;
    return estilo;
}

const TextStyle &negrito()
{
    static const TextStyle estilo = TextStyle().strong();
    return estilo;
}

Report relatorioDaFolha(TdmPrincipal &dm, const QString &titulo, const DadosFolha &folha, Cabecalho cabecalho)
{
    Report relatorio = standardReport(dm, titulo, QPageLayout::Landscape);
    relatorio.fileName = QStringLiteral("%1 - Folha %2").arg(titulo, formats::sheetCode(folha.codigo));
    relatorio.useWideRightMargin();
    const qreal largura = relatorio.bandWidth();
    Band &banda = relatorio.titleBand;

    rotulo(banda, 0, 0.5, 13, QStringLiteral("Folha:"), formats::sheetCode(folha.codigo), 25);
    rotulo(banda, 42, 0.5, 17, QStringLiteral("Processo:"), folha.processo, 50);
    const bool fechada = folha.fechada;
    banda.add(ReportItem::computed(
        QRectF(largura - 60, 0, 60, 6),
        [fechada](const ReportRecord &) { return fechada ? QString() : TextoPrevia; },
        negrito().size(14).right()));

    const qreal y = 6;
    switch (cabecalho) {
    case Cabecalho::Banco:
        rotulo(banda, 0, y, 24, QStringLiteral("Data de pgto.:"), dataTexto(folha.dtPrevPag), 22);
        rotulo(banda, 50, y, 20, QStringLiteral("Data Início:"), dataTexto(folha.dtIni), 22);
        rotulo(banda, 96, y, 17, QStringLiteral("Data Fim:"), dataTexto(folha.dtFim), 22);
        rotulo(banda, 140, y, 15, QStringLiteral("Período:"), folha.periodo, 100);
        break;
    case Cabecalho::Padrao:
    case Cabecalho::Ate2011:
        rotulo(banda, 0, y, 18, QStringLiteral("Dt. início:"), dataTexto(folha.dtIni), 22);
        rotulo(banda, 42, y, 14, QStringLiteral("Dt. fim:"), dataTexto(folha.dtFim), 22);
        rotulo(banda, 82, y, 15, QStringLiteral("Período:"), folha.periodo, 75);
        if (cabecalho == Cabecalho::Ate2011) {
            rotulo(banda, 175, y, 22, QStringLiteral("Dt. de pgto.:"), dataTexto(folha.dtPrevPag), 22);
            rotulo(banda, 222, y, 25, QStringLiteral("Dt. de liquid.:"), dataTexto(folha.dtLiquid), 22);
        }
        break;
    }

    QString projetos;
    for (const QString &projeto : folha.projetos)
        projetos += projeto + QStringLiteral(" - ");
    banda.add(ReportItem::caption(QRectF(0, 11.5, 48, Linha), QStringLiteral("Projetos associados à folha:"),
                                  negrito().size(9)));
    banda.add(
        ReportItem::caption(QRectF(48, 11.5, largura - 48, Linha), projetos, texto().size(9).wrapped()));
    banda.height = 17.5;
    return relatorio;
}

void montarLista(Report &relatorio, const QString &colunaGrupo, ReportComputation tituloGrupo,
                 const QList<Coluna> &colunas, qreal xQtd, Legendas legendas)
{
    const qreal largura = relatorio.bandWidth();
    const TextStyle total = negrito().size(9);

    Band cabecalhoColunas;
    cabecalhoColunas.height = 5.5;
    for (const Coluna &c : colunas)
        cabecalhoColunas.add(ReportItem::caption(QRectF(c.x, 1, c.largura, 4), c.legenda,
                                                 c.direita ? negrito().right() : negrito()));
    cabecalhoColunas.add(ReportItem::rule(QRectF(0, 5.1, largura, 0.2)));

    ReportGroup grupo = ReportGroup::byColumn(colunaGrupo);
    grupo.keepTogether = true;
    grupo.header.height = 7;
    grupo.header.add(
        ReportItem::computed(QRectF(0, 1.5, largura, 5), std::move(tituloGrupo), negrito().size(10)));
    if (legendas == Legendas::NoGrupo) {
        for (ReportItem item : cabecalhoColunas.items) {
            item.rect.translate(0, grupo.header.height);
            grupo.header.add(item);
        }
        grupo.header.height += cabecalhoColunas.height;
    } else {
        relatorio.pageHeader = cabecalhoColunas;
    }

    relatorio.detail.height = Linha;
    for (const Coluna &c : colunas)
        relatorio.detail.add(ReportItem::field(QRectF(c.x, 0.3, c.largura, 4), c.campo, c.formato,
                                               c.direita ? texto().right() : texto()));

    // The group's totals and the sheet's are the same line at two scopes.
    auto totais = [&](Band &banda, const QString &legenda, int nivel) {
        banda.height = 8;
        banda.add(ReportItem::rule(QRectF(0, 1, largura, 0.2)))
            .add(ReportItem::caption(QRectF(0, 2.5, 40, Linha), legenda, total))
            .add(ReportItem::caption(QRectF(xQtd, 2.5, 12, Linha), QStringLiteral("Qtd.:"), total))
            .add(ReportItem::count(QRectF(xQtd + 12, 2.5, 20, Linha), nivel, total));
        for (const Coluna &c : colunas) {
            if (c.somar)
                banda.add(ReportItem::sum(QRectF(c.x, 2.5, c.largura, Linha), c.campo, nivel,
                                          formats::moneyValue, total.right()));
        }
    };
    totais(grupo.footer, QStringLiteral("Totais do Grupo:"), 0);
    totais(relatorio.summary, QStringLiteral("Totais Gerais:"), ReportItem::WholeReport);
    relatorio.groups = {grupo};
}

void adicionarSubListas(Report &relatorio, TdmPrincipal &dm, const DadosFolha &folha,
                        const MesesSubListas &meses, SubListas variante)
{
    const bool porFuncao = variante == SubListas::PorFuncao;
    const bool ate2011 = variante == SubListas::Ate2011;
    const QString emInss = porFuncao
                               ? QStringLiteral("Contribuições ao INSS de outros pagamentos realizados em :")
                               : QStringLiteral("Contribuições ao INSS de outros pagamentos em :");
    const QString emIr = porFuncao
                             ? QStringLiteral("Imposto de Renda retido de outros pagamentos realizados em :")
                             : QStringLiteral("Imposto de Renda retido de outros pagamentos em :");
    const QDate mesExternos = ate2011 ? meses.liquidacao : meses.inicio;

    // The rows are always those of the sheet's own months, whatever month the heading names.
    const Report inss = outrosPagamentos(relatorio, emInss + u' ' + mesTexto(meses.liquidacao),
                                         outrosPagamentosInss(dm, folha.codigo, folha.dtLiquid), true);
    const Report ir = outrosPagamentos(relatorio, emIr + u' ' + mesTexto(meses.pagamento),
                                       outrosPagamentosIr(dm, folha.codigo, folha.dtPrevPag), false);
    const Report pensao = descontosDePensao(relatorio, descontosPensao(dm, folha.codigo));
    const Report externos = listaExternos(
        relatorio,
        QStringLiteral("Contribuições ao INSS de fontes externas em :") + u' ' + mesTexto(mesExternos),
        recebimentosExternos(dm, folha.codigo, folha.dtIni),
        ate2011 ? faixaInssAntesDe(dm, folha.dtLiquid) : std::nullopt, ate2011);

    for (const Report *sub : {&inss, &ir, &pensao, &externos})
        relatorio.summary.add(ReportItem::nested(*sub, true));
}

} // namespace kelm::folhabandas
