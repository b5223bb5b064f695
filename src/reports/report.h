#pragma once

#include "common/kelmerror.h"
#include "session/sessionaudit.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <stdexcept>

// A banded report, as data. A builder (one function per report) reads its queries into
// records, lays out bands of items in millimetres and hands the Report to the preview or
// to renderToPdf(). Bands print in this order: title (first page only, below the standard
// title block), page header (every page), group headers and footers (one pair per level,
// outermost first, printed when the group's key changes), detail (once per record),
// summary (after the last record), page footer (bottom of every page).
namespace kelm
{

class Report;

// One record: column name → value. Money columns hold either a Money or the database's
// ten-thousandths integer; dates a QDate or QDateTime.
using ReportRecord = QVariantMap;
using ReportRecords = QList<ReportRecord>;

// Turns a column value into the printed text (see reportformats.h). Empty: plain display.
using ReportFormat = std::function<QString(const QVariant &)>;
// Text of a computed field, worked out each time the field prints, from the band's record
// (an empty record where there is none, as in the summary of an empty report).
using ReportComputation = std::function<QString(const ReportRecord &)>;
// The records of a subreport that belong to the record printing around it.
using LinkedRecords = std::function<ReportRecords(const ReportRecord &parent)>;

// A failure that keeps a report from being produced (no data, a file that cannot be
// written). Callers show message() to the person.
class ReportError : public KelmError
{
public:
    using KelmError::KelmError;
};

// Text is top-aligned in its rectangle. A wrapped text makes its band grow to fit; any
// other text is clipped to its rectangle.
struct TextStyle {
    qreal pointSize = 8;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false;

    TextStyle size(qreal points) const;
    TextStyle strong() const;
    TextStyle right() const;
    TextStyle centred() const;
    TextStyle wrapped() const;

    // Every report prints in one family, installed on Debian and read back by pdftotext.
    QFont font() const;
};

enum class TotalKind {
    Count,     // records in the scope
    SumMoney,  // the column read as money (Money or ten-thousandths); prints "0,00" when empty
    SumNumber, // the column read as a number
};

enum class SystemField {
    PrintedAt,   // "dd/MM/yyyy hh:mm" of Report::printedAt
    PageNumber,  // "3"
    PageOfPages, // "Página 3 de 7"
};

// Something printed in a band. Build items with the static functions.
struct ReportItem {
    enum class Kind { Caption, Field, Total, Computed, System, Picture, Rule, Subreport };

    // A total whose scope is the whole report (running while the detail prints).
    static constexpr int WholeReport = -1;

    Kind kind = Kind::Caption;
    QRectF rect; // millimetres from the band's top-left corner
    TextStyle style;
    QString text;   // caption; prefix of a system field
    QString column; // field and sum
    ReportFormat format;
    TotalKind total = TotalKind::Count;
    int resetLevel = WholeReport; // group level whose header restarts the total
    ReportComputation compute;
    SystemField system = SystemField::PrintedAt;
    QImage image;
    std::shared_ptr<const Report> subreport;
    LinkedRecords linkedRecords;
    bool keepTogether = false;

    static ReportItem caption(const QRectF &rect, const QString &text, const TextStyle &style = {});
    static ReportItem field(const QRectF &rect, const QString &column, ReportFormat format = {},
                            const TextStyle &style = {});
    // Totals print in a group footer (resetLevel = that group's level), the summary
    // (WholeReport) or any band below the records they count.
    static ReportItem sum(const QRectF &rect, const QString &column, int resetLevel, ReportFormat format = {},
                          const TextStyle &style = {});
    static ReportItem sumNumber(const QRectF &rect, const QString &column, int resetLevel,
                                ReportFormat format = {}, const TextStyle &style = {});
    static ReportItem count(const QRectF &rect, int resetLevel, const TextStyle &style = {});
    static ReportItem computed(const QRectF &rect, ReportComputation compute, const TextStyle &style = {});
    static ReportItem systemField(const QRectF &rect, SystemField field, const QString &prefix = {},
                                  const TextStyle &style = {});
    static ReportItem picture(const QRectF &rect, const QImage &image);
    // A filled rectangle: a horizontal rule is a rectangle a fraction of a millimetre high.
    static ReportItem rule(const QRectF &rect);
    // A nested report printed below the band's other items (and below any earlier
    // subreport of the band), indented by `left` millimetres. Its title, page header,
    // groups, detail and summary print; its page header repeats on every page it
    // continues on; its page footer and standard blocks are ignored. With keepTogether
    // it starts on a new page when it would not fit on this one but fits on an empty one.
    static ReportItem nested(const Report &report, bool keepTogether = false, qreal left = 0,
                             LinkedRecords linkedRecords = {});
};

struct Band {
    qreal height = 0; // millimetres; grows when a wrapped text needs more
    QList<ReportItem> items;

    bool isEmpty() const { return height <= 0 && items.isEmpty(); }
    Band &add(const ReportItem &item);
};

struct ReportGroup {
    std::function<QVariant(const ReportRecord &)> key;
    Band header;
    Band footer;
    // The whole group on one page when it fits on an empty one.
    bool keepTogether = false;
    // Every group starts a new page (the first one stays where it is).
    bool startOnNewPage = false;
    // The header is printed again at the top of a page the group continues on.
    bool reprintHeader = false;

    static ReportGroup byColumn(const QString &column);
};

// The organisation's sector as the title block prints it.
struct SectorHeading {
    QString name;
    QString address;
    QString telephone; // as stored: digits
};

class Report
{
public:
    static constexpr qreal StandardMargin = 6.35; // millimetres
    static constexpr qreal WideRightMargin = 16.0;

    QString title; // printed in capitals by the standard title block
    // The name a saved copy (PDF, spreadsheet) is offered under, without its suffix; the title
    // when empty. A sheet's reports name their sheet, so that a month's files do not collide.
    QString fileName;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{StandardMargin, StandardMargin, StandardMargin, StandardMargin};
    bool standardTitleBlock = true;
    bool standardPageFooter = true;
    bool printPageCount = true; // "Página N de M" in the standard footer
    // The listings print the CNPJ right under the organisation's name, above the sector.
    bool cnpjUnderName = false;
    SectorHeading heading;
    QDateTime printedAt; // from the database clock, so tests can pin it
    // The session that asked for it: a PDF or spreadsheet saved from it is recorded in its name.
    SessionAudit audit;

    Band titleBand;
    Band pageHeader;
    QList<ReportGroup> groups; // outermost first
    Band detail;
    Band summary;
    Band pageFooter; // printed above the standard footer

    ReportRecords records;

    // The wide lists keep 16 mm on the right.
    void useWideRightMargin() { margins.setRight(WideRightMargin); }
    // A4 in millimetres, turned for landscape.
    QSizeF pageSize() const;
    // Width between the left and right margins: the width of every band.
    qreal bandWidth() const;
};

} // namespace kelm
