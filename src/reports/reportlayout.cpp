#include "reports/reportlayout.h"

#include "reports/reportformats.h"
#include "reports/standardbands.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintDevice>
#include <algorithm>
#include <map>
#include <vector>

namespace kelm
{

QString PageItem::textOn(int pageNumber, int pageCount) const
{
    if (!deferred)
        return text;
    switch (*deferred) {
    case SystemField::PageNumber:
        return text + QString::number(pageNumber);
    case SystemField::PageOfPages:
        return text + formats::pageOfPages(pageNumber, pageCount);
    case SystemField::PrintedAt:
        break;
    }
    return text;
}

QPageLayout reportPageLayout(const Report &report)
{
    QPageLayout layout(QPageSize(QPageSize::A4), report.orientation, QMarginsF(), QPageLayout::Millimeter);
    // Printers with hardware margins would refuse zero margins in the standard mode.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

namespace
{

constexpr qreal MillimetresPerInch = 25.4;
// Layout arithmetic in millimetres accumulates rounding; a band this close to the limit fits.
constexpr qreal Tolerance = 0.01;

// Where the walk of one report (the main one or a subreport) stands.
struct Scope {
    const Report *report = nullptr;
    const ReportRecords *records = nullptr;
    int record = -1;       // record of the band being printed; -1 when there is none
    int end = 0;           // records [0, end) are printed: running totals cover them
    QList<int> groupBegin; // first record of the current group, per level

    const ReportRecord &current() const
    {
        static const ReportRecord none;
        return record >= 0 && record < records->size() ? records->at(record) : none;
    }
};

Scope makeScope(const Report &report, const ReportRecords &records)
{
    Scope scope;
    scope.report = &report;
    scope.records = &records;
    scope.record = records.isEmpty() ? -1 : 0;
    scope.groupBegin = QList<int>(report.groups.size(), 0);
    return scope;
}

QVariant groupKey(const ReportGroup &group, const ReportRecord &record)
{
    return group.key ? group.key(record) : QVariant();
}

// One past the last record of the group that starts at `begin`.
int groupEnd(const ReportGroup &group, const ReportRecords &records, int begin, int end)
{
    const QVariant key = groupKey(group, records.at(begin));
    int last = begin + 1;
    while (last < end && groupKey(group, records.at(last)) == key)
        ++last;
    return last;
}

QVariant aggregate(const ReportItem &item, const Scope &scope)
{
    const bool perGroup = item.resetLevel >= 0 && item.resetLevel < scope.groupBegin.size();
    const int begin = perGroup ? scope.groupBegin.at(item.resetLevel) : 0;
    const int end = qMin(scope.end, int(scope.records->size()));
    switch (item.total) {
    case TotalKind::Count:
        return qMax(0, end - begin);
    case TotalKind::SumMoney: {
        Money sum;
        for (int i = begin; i < end; ++i)
            sum += formats::toMoney(scope.records->at(i).value(item.column));
        return QVariant::fromValue(sum);
    }
    case TotalKind::SumNumber: {
        double sum = 0;
        for (int i = begin; i < end; ++i)
            sum += scope.records->at(i).value(item.column).toDouble();
        return sum;
    }
    }
    return {};
}

bool isText(const ReportItem &item)
{
    switch (item.kind) {
    case ReportItem::Kind::Caption:
    case ReportItem::Kind::Field:
    case ReportItem::Kind::Total:
    case ReportItem::Kind::Computed:
    case ReportItem::Kind::System:
        return true;
    default:
        return false;
    }
}

class Paginator
{
public:
    Paginator(const Report &report, const QPaintDevice &device)
        : m_report(report)
        , m_device(device)
        , m_unitsPerMmX(device.logicalDpiX() / MillimetresPerInch)
        , m_unitsPerMmY(device.logicalDpiY() / MillimetresPerInch)
        , m_titleBlock(standardTitleBand(report))
        , m_footer(standardFooterBand(report))
    {
    }

    ReportLayout run()
    {
        cut();
        return {reportPageLayout(m_report), m_pages};
    }

    // Hands each page over as soon as it is complete and keeps none.
    int run(const PageSink &sink)
    {
        m_sink = &sink;
        cut();
        return m_handedOver;
    }

private:
    void cut()
    {
        Scope scope = makeScope(m_report, m_report.records);
        m_mainScope = &scope;
        const qreal footerHeight =
            (m_report.pageFooter.isEmpty() ? 0 : ownHeight(m_report.pageFooter, scope)) +
            (m_report.standardPageFooter ? ownHeight(m_footer, scope) : 0);
        m_bodyBottom = m_report.pageSize().height() - m_report.margins.bottom() - footerHeight;
        m_pages.append(LaidOutPage());
        m_y = m_report.margins.top();
        m_bodyTop = m_y;
        if (m_report.standardTitleBlock)
            place(m_titleBlock, scope, 0);
        runBody(scope, 0);
        closePage();
        handOver();
        m_mainScope = nullptr;
    }

    void handOver()
    {
        if (!m_sink)
            return;
        (*m_sink)(std::move(m_pages.last()), ++m_handedOver);
        m_pages.clear();
    }

    // A band printed again at the top of every new page while its report or group lasts.
    struct Repeat {
        const Band *band;
        const Scope *scope;
        int record; // -1: the scope's record at the time of the new page
        qreal x;
    };

    QString textOf(const ReportItem &item, const Scope &scope) const
    {
        switch (item.kind) {
        case ReportItem::Kind::Caption:
            return item.text;
        case ReportItem::Kind::Field: {
            if (scope.record < 0)
                return {};
            const QVariant value = scope.current().value(item.column);
            return item.format ? item.format(value) : formats::plainValue(value);
        }
        case ReportItem::Kind::Total: {
            const QVariant value = aggregate(item, scope);
            return item.format ? item.format(value) : formats::plainValue(value);
        }
        case ReportItem::Kind::Computed:
            return item.compute ? item.compute(scope.current()) : QString();
        case ReportItem::Kind::System:
            if (item.system == SystemField::PrintedAt)
                return item.text + formats::printedAt(m_report.printedAt);
            return item.text;
        default:
            return {};
        }
    }

    qreal measuredHeight(const QString &text, const TextStyle &style, qreal width) const
    {
        const QFontMetricsF metrics(style.font(), &m_device);
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, width * m_unitsPerMmX, 1e9),
                                 int(style.alignment | Qt::AlignTop | Qt::TextWordWrap), text);
        return bounds.height() / m_unitsPerMmY;
    }

    struct LineOfStyle {
        qreal widestCharacter; // device units
        qreal height;          // millimetres
    };

    const LineOfStyle &lineOf(const TextStyle &style) const
    {
        const auto key = std::make_pair(style.pointSize, style.bold);
        auto found = m_lines.find(key);
        if (found == m_lines.end()) {
            const QFontMetricsF metrics(style.font(), &m_device);
            found = m_lines
                        .emplace(key, LineOfStyle{metrics.maxWidth(),
                                                  measuredHeight(QStringLiteral("X"), style, 1e6)})
                        .first;
        }
        return found->second;
    }

    // Shaping a text to measure it is most of a listing's layout. A text that cannot wrap is
    // one line of its style: printable Latin-1 (the report family's own glyphs, no line
    // break) that would fit its box even if every character were the widest one.
    qreal wrappedHeight(const QString &text, const TextStyle &style, qreal width) const
    {
        const LineOfStyle &line = lineOf(style);
        const bool oneLine = !text.isEmpty() &&
                             qreal(text.size()) * line.widestCharacter <= width * m_unitsPerMmX &&
                             std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                                 const char16_t u = c.unicode();
                                 return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
                             });
        return oneLine ? line.height : measuredHeight(text, style, width);
    }

    // The band without its subreports: at least as tall as its items, taller when a wrapped
    // text needs it, which keeps the gap the band leaves below it.
    qreal ownHeight(const Band &band, const Scope &scope) const
    {
        qreal height = band.height;
        for (const ReportItem &item : band.items) {
            if (item.kind == ReportItem::Kind::Subreport)
                continue;
            height = qMax(height, item.rect.bottom());
            if (item.style.wordWrap && isText(item)) {
                const qreal needed = wrappedHeight(textOf(item, scope), item.style, item.rect.width());
                const qreal gapBelow = qMax<qreal>(0, band.height - item.rect.bottom());
                height = qMax(height, item.rect.top() + needed + gapBelow);
            }
        }
        return height;
    }

    static ReportRecords recordsOf(const ReportItem &item, const Scope &scope)
    {
        return item.linkedRecords ? item.linkedRecords(scope.current()) : item.subreport->records;
    }

    // Heights as if the paper were endless: what keepTogether compares with a page.
    qreal extent(const Band &band, const Scope &scope) const
    {
        qreal height = ownHeight(band, scope);
        for (const ReportItem &item : band.items)
            if (item.kind == ReportItem::Kind::Subreport)
                height += naturalHeight(*item.subreport, recordsOf(item, scope));
        return height;
    }

    qreal naturalHeight(const Report &report, const ReportRecords &records) const
    {
        Scope scope = makeScope(report, records);
        qreal height = extent(report.titleBand, scope) + extent(report.pageHeader, scope);
        height += groupsHeight(scope, 0, int(records.size()), 0);
        scope.record = int(records.size()) - 1;
        scope.end = int(records.size());
        return height + extent(report.summary, scope);
    }

    qreal groupsHeight(Scope &scope, int begin, int end, int level) const
    {
        const Report &report = *scope.report;
        qreal height = 0;
        if (level == report.groups.size()) {
            for (int i = begin; i < end; ++i) {
                scope.record = i;
                scope.end = i + 1;
                height += extent(report.detail, scope);
            }
            return height;
        }
        const ReportGroup &group = report.groups.at(level);
        for (int first = begin; first < end;) {
            const int last = groupEnd(group, *scope.records, first, end);
            scope.groupBegin[level] = first;
            scope.record = first;
            scope.end = first;
            height += extent(group.header, scope);
            height += groupsHeight(scope, first, last, level + 1);
            scope.record = last - 1;
            scope.end = last;
            height += extent(group.footer, scope);
            first = last;
        }
        return height;
    }

    // What must follow a group header on the same page: the headers of this and the inner
    // levels and the first detail.
    qreal leadHeight(const Scope &scope, int level, int first) const
    {
        Scope probe = scope;
        probe.record = first;
        probe.end = first;
        const Report &report = *scope.report;
        qreal height = 0;
        for (int inner = level; inner < report.groups.size(); ++inner)
            height += ownHeight(report.groups.at(inner).header, probe);
        probe.end = first + 1;
        return height + ownHeight(report.detail, probe);
    }

    bool atBodyStart() const { return m_y <= m_bodyTop + Tolerance; }

    // Room on a new page, below the headers it repeats.
    qreal capacity() const
    {
        qreal top = m_report.margins.top();
        for (const Repeat &repeat : m_repeats)
            top += ownHeight(*repeat.band, *repeat.scope);
        return m_bodyBottom - top;
    }

    // Moves to a new page when `needed` does not fit below; never leaves a page empty.
    void breakFor(qreal needed)
    {
        if (m_y + needed > m_bodyBottom + Tolerance && !atBodyStart())
            newPage();
    }

    void newPage()
    {
        closePage();
        handOver();
        m_pages.append(LaidOutPage());
        m_y = m_report.margins.top();
        for (const Repeat &repeat : m_repeats) {
            Scope scope = *repeat.scope;
            if (repeat.record >= 0)
                scope.record = repeat.record;
            const qreal height = ownHeight(*repeat.band, scope);
            draw(*repeat.band, scope, repeat.x, m_y, height);
            m_y += height;
        }
        m_bodyTop = m_y;
    }

    void closePage()
    {
        qreal y = m_bodyBottom;
        if (!m_report.pageFooter.isEmpty()) {
            const qreal height = ownHeight(m_report.pageFooter, *m_mainScope);
            draw(m_report.pageFooter, *m_mainScope, 0, y, height);
            y += height;
        }
        if (m_report.standardPageFooter)
            draw(m_footer, *m_mainScope, 0, y, ownHeight(m_footer, *m_mainScope));
    }

    void place(const Band &band, const Scope &scope, qreal x)
    {
        if (band.isEmpty())
            return;
        const qreal height = ownHeight(band, scope);
        if (height > 0) {
            breakFor(height);
            draw(band, scope, x, m_y, height);
            m_y += height;
        }
        for (const ReportItem &item : band.items)
            if (item.kind == ReportItem::Kind::Subreport)
                runSubreport(item, scope, x + item.rect.left());
    }

    void draw(const Band &band, const Scope &scope, qreal x, qreal y, qreal height)
    {
        LaidOutPage &page = m_pages.last();
        for (const ReportItem &item : band.items) {
            PageItem out;
            out.rect = item.rect.translated(m_report.margins.left() + x, y);
            out.style = item.style;
            switch (item.kind) {
            case ReportItem::Kind::Subreport:
                continue;
            case ReportItem::Kind::Picture:
                out.kind = PageItem::Kind::Picture;
                out.image = item.image;
                break;
            case ReportItem::Kind::Rule:
                out.kind = PageItem::Kind::Rule;
                break;
            default:
                out.text = textOf(item, scope);
                if (item.kind == ReportItem::Kind::System && item.system != SystemField::PrintedAt)
                    out.deferred = item.system;
                else if (out.text.isEmpty())
                    continue;
                if (item.style.wordWrap)
                    out.rect.setHeight(height - item.rect.top());
                break;
            }
            page.items.append(out);
        }
    }

    void runBody(Scope &scope, qreal x)
    {
        const Report &report = *scope.report;
        const int count = int(scope.records->size());
        scope.record = count > 0 ? 0 : -1;
        scope.end = 0;
        place(report.titleBand, scope, x);
        place(report.pageHeader, scope, x);
        const bool repeatHeader = !report.pageHeader.isEmpty();
        if (repeatHeader)
            m_repeats.push_back({&report.pageHeader, &scope, -1, x});
        walk(scope, 0, count, 0, x);
        scope.record = count - 1;
        scope.end = count;
        place(report.summary, scope, x);
        if (repeatHeader)
            m_repeats.pop_back();
    }

    void walk(Scope &scope, int begin, int end, int level, qreal x)
    {
        const Report &report = *scope.report;
        if (level == report.groups.size()) {
            for (int i = begin; i < end; ++i) {
                scope.record = i;
                scope.end = i + 1;
                place(report.detail, scope, x);
            }
            return;
        }
        const ReportGroup &group = report.groups.at(level);
        for (int first = begin; first < end;) {
            const int last = groupEnd(group, *scope.records, first, end);
            scope.groupBegin[level] = first;
            scope.record = first;
            scope.end = first;
            if (group.startOnNewPage && first > begin && !atBodyStart()) {
                newPage();
            } else {
                qreal needed = leadHeight(scope, level, first);
                if (group.keepTogether) {
                    Scope probe = scope;
                    const qreal whole = groupsHeight(probe, first, last, level);
                    if (whole <= capacity())
                        needed = whole;
                }
                breakFor(needed);
            }
            place(group.header, scope, x);
            if (group.reprintHeader)
                m_repeats.push_back({&group.header, &scope, first, x});
            walk(scope, first, last, level + 1, x);
            if (group.reprintHeader)
                m_repeats.pop_back();
            scope.record = last - 1;
            scope.end = last;
            place(group.footer, scope, x);
            first = last;
        }
    }

    void runSubreport(const ReportItem &item, const Scope &parent, qreal x)
    {
        const Report &report = *item.subreport;
        const ReportRecords records = recordsOf(item, parent);
        Scope scope = makeScope(report, records);
        qreal needed = ownHeight(report.titleBand, scope) + ownHeight(report.pageHeader, scope) +
                       (records.isEmpty() ? 0 : leadHeight(scope, 0, 0));
        if (item.keepTogether) {
            const qreal whole = naturalHeight(report, records);
            if (whole <= capacity())
                needed = whole;
        }
        breakFor(needed);
        runBody(scope, x);
    }

    const Report &m_report;
    const QPaintDevice &m_device;
    const qreal m_unitsPerMmX;
    const qreal m_unitsPerMmY;
    const Band m_titleBlock;
    const Band m_footer;
    mutable std::map<std::pair<qreal, bool>, LineOfStyle> m_lines; // by point size and weight
    QList<LaidOutPage> m_pages;
    qreal m_y = 0;
    qreal m_bodyTop = 0; // below the headers repeated on the current page
    qreal m_bodyBottom = 0;
    std::vector<Repeat> m_repeats;
    const Scope *m_mainScope = nullptr;
    const PageSink *m_sink = nullptr;
    int m_handedOver = 0;
};

} // namespace

ReportLayout layoutReport(const Report &report, const QPaintDevice &device)
{
    return Paginator(report, device).run();
}

int layoutReportPages(const Report &report, const QPaintDevice &device, const PageSink &sink)
{
    return Paginator(report, device).run(sink);
}

bool printsPageCount(const LaidOutPage &page)
{
    return std::any_of(page.items.cbegin(), page.items.cend(),
                       [](const PageItem &item) { return item.deferred == SystemField::PageOfPages; });
}

} // namespace kelm
