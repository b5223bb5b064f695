#include "reports/gfipreport.h"

#include "files/orgaopagador.h"
#include "reports/gfipgeracao.h"
#include "reports/reportformats.h"
#include "reports/standardbands.h"
#include "session/tdmprincipal.h"

namespace kelm
{

namespace
{

const QString Nome = QStringLiteral("Nome");
const QString NumDocInss = QStringLiteral("NumDocInss");
const QString SomaDeDescInss = QStringLiteral("SomaDeDescInss");
const QString SomaDeSalLiq = QStringLiteral("SomaDeSalLiq");

} // namespace

QString competenciaGfipTexto(const GfipCompetencia &competencia)
{
    return formats::monthSlashYear(competencia.primeiroDia());
}

Report buildGfipReport(TdmPrincipal &dm, const GfipCompetencia &competencia, const QList<GfipPessoa> &pessoas)
{
    Report report = standardReport(dm, TituloGfip, QPageLayout::Landscape);
    // Like the sheet lists, the GFIP report keeps 16 mm on the right.
    report.useWideRightMargin();
    for (const GfipPessoa &pessoa : pessoas)
        report.records.append({{Nome, pessoa.nome},
                               {NumDocInss, pessoa.numDocInss},
                               {SomaDeDescInss, QVariant::fromValue(pessoa.descInss)},
                               {SomaDeSalLiq, QVariant::fromValue(pessoa.liquido)}});

    const qreal width = report.bandWidth();
    const TextStyle text;
    const TextStyle bold = text.strong();
    const qreal docLeft = 150;
    const qreal amountWidth = 40;
    // The amounts end at the right margin.
    const qreal liquidoLeft = width - amountWidth;
    const qreal inssLeft = liquidoLeft - 45;

    report.titleBand.height = 12;
    report.titleBand
        .add(ReportItem::caption(QRectF(0, 0.5, width, 4.5), orgao::DepartamentoFinancas, bold.size(9)))
        .add(ReportItem::caption(QRectF(0, 6, 25, 4.5), QStringLiteral("Competência:"), bold.size(9)))
        .add(ReportItem::computed(
            QRectF(25, 6, 60, 4.5),
            [texto = competenciaGfipTexto(competencia)](const ReportRecord &) { return texto; },
            text.size(9)));

    report.pageHeader.height = 6;
    report.pageHeader.add(ReportItem::caption(QRectF(0, 1, 100, 4), QStringLiteral("Nome"), bold))
        .add(ReportItem::caption(QRectF(docLeft, 1, 35, 4), QStringLiteral("DOC INSS"), bold))
        .add(ReportItem::caption(QRectF(inssLeft, 1, amountWidth, 4), QStringLiteral("INSS Recolhido"),
                                 bold.right()))
        .add(ReportItem::caption(QRectF(liquidoLeft, 1, amountWidth, 4), QStringLiteral("Recebido"),
                                 bold.right()))
        .add(ReportItem::rule(QRectF(0, 5.2, width, 0.2)));

    report.detail.height = 4.5;
    report.detail.add(ReportItem::field(QRectF(0, 0.3, docLeft - 2, 4), Nome, {}, text))
        .add(ReportItem::field(QRectF(docLeft, 0.3, 35, 4), NumDocInss, {}, text))
        .add(ReportItem::field(QRectF(inssLeft, 0.3, amountWidth, 4), SomaDeDescInss, formats::moneyValue,
                               text.right()))
        .add(ReportItem::field(QRectF(liquidoLeft, 0.3, amountWidth, 4), SomaDeSalLiq, formats::moneyValue,
                               text.right()));

    report.summary.height = 8;
    report.summary.add(ReportItem::rule(QRectF(0, 1, width, 0.2)))
        .add(ReportItem::caption(QRectF(0, 2.5, 30, 4.5), QStringLiteral("Totais Gerais:"), bold.size(9)))
        .add(ReportItem::caption(QRectF(docLeft, 2.5, 12, 4.5), QStringLiteral("Qtd.:"), bold.size(9)))
        .add(ReportItem::count(QRectF(docLeft + 12, 2.5, 20, 4.5), ReportItem::WholeReport, bold.size(9)))
        .add(ReportItem::sum(QRectF(inssLeft, 2.5, amountWidth, 4.5), SomaDeDescInss, ReportItem::WholeReport,
                             formats::moneyValue, bold.size(9).right()))
        .add(ReportItem::sum(QRectF(liquidoLeft, 2.5, amountWidth, 4.5), SomaDeSalLiq,
                             ReportItem::WholeReport, formats::moneyValue, bold.size(9).right()));
    return report;
}

Report buildGfipReport(TdmPrincipal &dm, const GfipCompetencia &competencia)
{
    const QList<GfipPessoa> pessoas = consultaGfip(dm.connection(), competencia);
    if (pessoas.isEmpty())
        throw ReportError(MsgGfipSemPagamentos);
    return buildGfipReport(dm, competencia, pessoas);
}

} // namespace kelm
