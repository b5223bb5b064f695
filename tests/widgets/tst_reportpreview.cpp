#include "reports/report.h"
#include "reports/reportformats.h"
#include "reports/reportrenderer.h"
#include "scriptedinteraction.h"
#include "widgets/reportpreviewdialog.h"
#include "widgets/widgetinteraction.h"
#include "workbookrows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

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

// Two payments of one sheet: the sheet in a group heading ("Folha:" beside it), then per line
// a CPF, a name, a payment date and an amount under the page header's captions.
Report payments()
{
    Report report;
    report.title = QStringLiteral("Pagamentos: março/2010");
    report.printedAt = QDateTime(QDate(2010, 3, 12), QTime(14, 30));
    report.records = {
        {{QStringLiteral("folha"), QStringLiteral("MARÇO")},
         {QStringLiteral("cpf"), QStringLiteral("52998224725")},
         {QStringLiteral("nome"), QStringLiteral("ANA \"LIMA\"; SOUZA")},
         {QStringLiteral("data"), QDate(2010, 3, 10)},
         {QStringLiteral("bruto"), qlonglong(12345678900)}},
        {{QStringLiteral("folha"), QStringLiteral("MARÇO")},
         {QStringLiteral("cpf"), QStringLiteral("11144477735")},
         {QStringLiteral("nome"), QStringLiteral("JOSÉ")},
         {QStringLiteral("data"), QVariant()},
         {QStringLiteral("bruto"), QVariant::fromValue(Money::fromCents(-5))}},
    };
    ReportGroup folha = ReportGroup::byColumn(QStringLiteral("folha"));
    folha.header.add(ReportItem::caption(QRectF(0, 0, 15, 4), QStringLiteral("Folha:")))
        .add(ReportItem::field(QRectF(16, 0, 40, 4), QStringLiteral("folha")));
    report.groups.append(folha);
    report.pageHeader.add(ReportItem::caption(QRectF(0, 0, 25, 4), QStringLiteral("CPF")))
        .add(ReportItem::caption(QRectF(26, 0, 60, 4), QStringLiteral("Nome")))
        .add(ReportItem::caption(QRectF(90, 0, 20, 4), QStringLiteral("Pagamento")))
        .add(ReportItem::caption(QRectF(112, 0, 30, 4), QStringLiteral("Bruto"), TextStyle().right()));
    report.detail.add(ReportItem::field(QRectF(0, 0, 25, 4), QStringLiteral("cpf"), formats::cpfValue))
        .add(ReportItem::field(QRectF(26, 0, 60, 4), QStringLiteral("nome")))
        .add(ReportItem::field(QRectF(90, 0, 20, 4), QStringLiteral("data"), formats::dateValue))
        .add(ReportItem::field(QRectF(112, 0, 30, 4), QStringLiteral("bruto"), formats::moneyValue));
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
    void exportsRowsToASpreadsheet_data();
    void exportsRowsToASpreadsheet();
    void savesAPdfAndSaysWhere();
    void toolbarFitsTheWindow_data();
    void toolbarFitsTheWindow();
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

void TestReportPreview::exportsRowsToASpreadsheet_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("xlsx") << QStringLiteral("pagamentos.xlsx");
    QTest::newRow("csv") << QStringLiteral("pagamentos.csv");
}

void TestReportPreview::exportsRowsToASpreadsheet()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString file = dir.filePath(fileName);
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(file);
    ReportPreviewDialog dialog(payments(), nullptr, &ui);
    dialog.show();
    QAction *exportAction = nullptr;
    for (QAction *action : dialog.findChildren<QAction *>())
        if (action->text() == QStringLiteral("Exportar planilha..."))
            exportAction = action;
    QVERIFY(exportAction);
    exportAction->trigger();

    QCOMPARE(ui.fileDialogs, QStringList{QStringLiteral("Exportar planilha")});
    QCOMPARE(ui.fileDialogKinds, QList<FileKind>{FileKind::Relatorio});
    QCOMPARE(ui.texts(), QStringList{QStringLiteral("Planilha gravada (2 linhas).\r\rArquivo gravado:\r%1")
                                         .arg(QDir::toNativeSeparators(file))});
    QCOMPARE(ui.writtenFiles, QList<QStringList>{QStringList{file}});
    // 12345678900 ten-thousandths are 1.234.567,89; -5 cents is -0,05; a CPF keeps its text.
    if (fileName.endsWith(QStringLiteral(".xlsx"))) {
        QCOMPARE(
            test::workbookRows(file),
            (QStringList{QStringLiteral("s:Folha\ts:CPF\ts:Nome\ts:Pagamento\ts:Bruto"),
                         QStringLiteral("s:MARÇO\ts:529.982.247-25\ts:ANA \"LIMA\"; SOUZA\td:2010-03-10\t"
                                        "n:1234567.89"),
                         QStringLiteral("s:MARÇO\ts:111.444.777-35\ts:JOSÉ\t\tn:-0.05")}));
    } else {
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll(),
                 QByteArray("\xEF\xBB\xBF") +
                     QStringLiteral("Folha;CPF;Nome;Pagamento;Bruto\r\n"
                                    "MARÇO;529.982.247-25;\"ANA \"\"LIMA\"\"; SOUZA\";10/03/2010;"
                                    "1234567,89\r\n"
                                    "MARÇO;111.444.777-35;JOSÉ;;-0,05\r\n")
                         .toUtf8());
    }
    dialog.close();
}

// The PDF gets ".pdf" when the name has none, and the message gives its full path.
void TestReportPreview::savesAPdfAndSaysWhere()
{
    QTemporaryDir dir;
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(dir.filePath(QStringLiteral("pagamentos")));
    Report report = payments();
    // Offered under the report's own file name (a sheet's reports name their sheet).
    report.fileName = QStringLiteral("Comprovante de Pagamento - Folha 00012");
    ReportPreviewDialog dialog(report, nullptr, &ui);
    dialog.show();
    QAction *save = nullptr;
    for (QAction *action : dialog.findChildren<QAction *>())
        if (action->text() == QStringLiteral("Salvar PDF..."))
            save = action;
    QVERIFY(save);
    save->trigger();

    const QString file = dir.filePath(QStringLiteral("pagamentos.pdf"));
    QCOMPARE(ui.fileDialogs, QStringList{QStringLiteral("Salvar PDF")});
    QCOMPARE(ui.proposedNames, QStringList{QStringLiteral("Comprovante de Pagamento - Folha 00012.pdf")});
    QCOMPARE(ui.fileDialogKinds, QList<FileKind>{FileKind::Relatorio});
    QCOMPARE(ui.texts(), QStringList{QStringLiteral("Relatório salvo em PDF.\r\rArquivo gravado:\r%1")
                                         .arg(QDir::toNativeSeparators(file))});
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    dialog.close();
}

void TestReportPreview::toolbarFitsTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default size") << QSize();
    QTest::newRow("1024x768 screen") << QSize(1024, 768);
}

void TestReportPreview::toolbarFitsTheWindow()
{
    QFETCH(QSize, size);
    ReportPreviewDialog dialog(payments());
    if (size.isValid())
        dialog.resize(size);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *toolBar = dialog.findChild<QToolBar *>();
    QVERIFY(toolBar);
    // Every command is on the bar itself, none behind the overflow arrow, and each has an icon.
    QVERIFY(toolBar->width() <= dialog.width());
    for (QAction *action : toolBar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget *button = toolBar->widgetForAction(action);
        QVERIFY2(button && button->isVisible(), qPrintable(action->text()));
        QVERIFY2(toolBar->rect().contains(button->geometry()), qPrintable(action->text()));
        if (!action->text().isEmpty() && !qobject_cast<QWidgetAction *>(action))
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    }
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
