#include "reports/historicoreport.h"

#include "reports/reportformats.h"
#include "reports/standardbands.h"
#include "session/audittrail.h"
#include "util/dates.h"

namespace kelm
{

namespace
{

const QString Dia = QStringLiteral("dia");
const QString Hora = QStringLiteral("hora");
const QString Usuario = QStringLiteral("usuario");
const QString Evento = QStringLiteral("evento");

// Bounds of an open end: before and after any event the system can have stamped.
const QDate FirstDay(1900, 1, 1);
const QDate LastDay(9999, 12, 31);

QString periodText(const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    if (from && to)
        return QStringLiteral("Período: %1 a %2").arg(dates::toDisplay(*from), dates::toDisplay(*to));
    if (from)
        return QStringLiteral("Período: a partir de %1").arg(dates::toDisplay(*from));
    if (to)
        return QStringLiteral("Período: até %1").arg(dates::toDisplay(*to));
    return {};
}

} // namespace

Report buildHistoricoReport(TdmPrincipal &dm, std::optional<QDate> from, std::optional<QDate> to)
{
    const AuditTrail trail(dm);
    const QList<AuditEvent> events =
        from || to ? trail.between(from.value_or(FirstDay), to.value_or(LastDay)) : trail.all();

    Report report = standardReport(dm, TituloHistorico);
    for (const AuditEvent &event : events)
        report.records.append({{Dia, event.data.date()},
                               {Hora, event.data.time()},
                               {Usuario, event.usuario},
                               {Evento, event.evento}});

    const qreal width = report.bandWidth();
    const TextStyle text;
    const TextStyle bold = text.strong();
    const qreal userLeft = 20;
    const qreal eventLeft = 62;

    const QString period = periodText(from, to);
    if (!period.isEmpty())
        report.titleBand.add(ReportItem::caption(QRectF(0, 0.5, width, 4.5), period, text.size(9)));

    report.pageHeader.height = 6;
    report.pageHeader.add(ReportItem::caption(QRectF(0, 1, 18, 4), QStringLiteral("Hora"), bold))
        .add(ReportItem::caption(QRectF(userLeft, 1, 40, 4), QStringLiteral("Usuário"), bold))
        .add(ReportItem::caption(QRectF(eventLeft, 1, width - eventLeft, 4), QStringLiteral("Evento"), bold))
        .add(ReportItem::rule(QRectF(0, 5.2, width, 0.2)));

    ReportGroup day = ReportGroup::byColumn(Dia);
    // A day that runs onto the next page is named again there.
    day.reprintHeader = true;
    day.header.height = 6.5;
    day.header.add(ReportItem::field(
        QRectF(0, 1.5, 80, 4.5), Dia,
        [](const QVariant &value) { return QStringLiteral("Data: ") + formats::dateValue(value); },
        bold.size(9)));
    day.footer.height = 6;
    day.footer
        .add(ReportItem::caption(QRectF(eventLeft, 0.5, 30, 4), QStringLiteral("Eventos no dia:"), bold))
        .add(ReportItem::count(QRectF(eventLeft + 30, 0.5, 20, 4), 0, bold));
    report.groups.append(day);

    report.detail.height = 4.5;
    report.detail.add(ReportItem::field(QRectF(0, 0.3, 18, 4), Hora, formats::timeValue, text))
        .add(ReportItem::field(QRectF(userLeft, 0.3, 40, 4), Usuario, {}, text.wrapped()))
        .add(ReportItem::field(QRectF(eventLeft, 0.3, width - eventLeft, 4), Evento, {}, text.wrapped()));

    report.summary.height = 8;
    report.summary.add(ReportItem::rule(QRectF(0, 1, width, 0.2)))
        .add(ReportItem::caption(QRectF(eventLeft, 2.5, 30, 4.5), QStringLiteral("Total de eventos:"),
                                 bold.size(9)))
        .add(ReportItem::count(QRectF(eventLeft + 30, 2.5, 20, 4.5), ReportItem::WholeReport, bold.size(9)));
    return report;
}

} // namespace kelm
