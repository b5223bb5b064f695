#include "reports/report.h"
#include "reports/reportrenderer.h"
#include "widgets/reportpreviewdialog.h"
#include "widgets/widgetinteraction.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kelm;

namespace
{

Report longList(QPageLayout::Orientation orientation)
{
    Report report;
    report.title = QStringLiteral("Lista longa");
    report.orientation = orientation;
    report.printedAt = QDateTime(QDate(2010, 3, 12), QTime(14, 30));
    for (int i = 1; i <= 120; ++i)
        report.records.append({{QStringLiteral("n"), i}});
    report.detail.add(ReportItem::field(QRectF(0, 0, 40, 5), QStringLiteral("n")));
    return report;
}

int pdfPageCount(const Report &report)
{
    QTemporaryDir dir;
    return renderToPdf(report, dir.filePath(QStringLiteral("r.pdf")));
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsEveryPage_data();
    void showsEveryPage();
    void interactionOpensModalMaximisedPreview();
};

void TestReportPreview::showsEveryPage_data()
{
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::newRow("portrait") << QPageLayout::Portrait;
    QTest::newRow("landscape") << QPageLayout::Landscape;
}

void TestReportPreview::showsEveryPage()
{
    QFETCH(QPageLayout::Orientation, orientation);
    const Report report = longList(orientation);
    ReportPreviewDialog dialog(report);
    dialog.show(); // the preview lays its pages out as it becomes visible
    QPrintPreviewWidget *preview = dialog.previewWidget();
    QVERIFY(preview->pageCount() > 1);
    QCOMPARE(preview->pageCount(), pdfPageCount(report));
    QCOMPARE(preview->orientation(), orientation);
    dialog.close();
}

void TestReportPreview::interactionOpensModalMaximisedPreview()
{
    bool seen = false;
    int pages = 0;
    bool maximised = false;
    // The preview is modal: inspect and close it from inside its own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<ReportPreviewDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            seen = true;
            pages = dialog->previewWidget()->pageCount();
            maximised = dialog->windowState().testFlag(Qt::WindowMaximized);
        }
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<ReportPreviewDialog *>(widget))
                widget->close();
    });
    WidgetInteraction ui;
    ui.preview(longList(QPageLayout::Portrait));
    QVERIFY(seen);
    QVERIFY(maximised);
    QCOMPARE(pages, pdfPageCount(longList(QPageLayout::Portrait)));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
