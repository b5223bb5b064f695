#pragma once

#include "reports/report.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QPaintDevice;

namespace kelm
{

// One thing drawn on a page, in millimetres from the paper's top-left corner.
struct PageItem {
    enum class Kind { Text, Picture, Rule };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    TextStyle style;
    QImage image;
    // Page numbers are only known once every page is laid out: such an item keeps its
    // field and gets its text when the page is painted (text is the prefix).
    std::optional<SystemField> deferred;

    QString textOn(int pageNumber, int pageCount) const;
};

struct LaidOutPage {
    QList<PageItem> items;
};

// A report cut into pages: the first of the two passes. Painting the pages is the second,
// when the page count is known (reportrenderer.h).
struct ReportLayout {
    QPageLayout pageLayout; // A4, the report's orientation, no device margins
    QList<LaidOutPage> pages;
};

// The page size and orientation every device gets; the report's own margins are laid out
// by the engine, so the device keeps none (its origin is the paper's corner).
QPageLayout reportPageLayout(const Report &report);

// Cuts the report into pages. Text is measured with the fonts of `device`, the device it
// will be painted on, so wrapped lines break where they will print. Bands are never split:
// a band that does not fit goes to the next page; a group header is not left alone at the
// bottom of a page; groups and subreports marked keepTogether move to a new page when
// that keeps them whole.
ReportLayout layoutReport(const Report &report, const QPaintDevice &device);

// Receives each page as soon as it is cut, numbered from 1.
using PageSink = std::function<void(LaidOutPage &&page, int pageNumber)>;

// The same cutting, page by page: a page is handed to `sink` when complete and not kept, so
// memory does not grow with the number of pages. Returns the number of pages.
int layoutReportPages(const Report &report, const QPaintDevice &device, const PageSink &sink);

// True when the page prints "Página N de M", which needs the number of pages.
bool printsPageCount(const LaidOutPage &page);

} // namespace kelm
