#include "widgets/reportpreviewdialog.h"

#include "reports/reportexport.h"
#include "reports/reportrenderer.h"
#include "widgets/guarded.h"
#include "widgets/themeicon.h"
#include "widgets/widgetinteraction.h"
#include "widgets/windowkeys.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

QString suggestedFileName(const Report &report)
{
    QString name = (report.fileName.isEmpty() ? report.title : report.fileName).trimmed();
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c))
            c = u'-';
    return (name.isEmpty() ? QStringLiteral("relatorio") : name) + QStringLiteral(".pdf");
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(const Report &report, QWidget *parent, Interaction *ui)
    : QDialog(parent)
    , m_report(report)
    , m_ownUi(ui ? nullptr : std::make_unique<WidgetInteraction>(this))
    , m_ui(ui ? ui : m_ownUi.get())
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(report.title);
    setGuidePage(this, QStringLiteral("relatorios"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_printer->setDocName(report.title);
    // The engine lays out the report's own margins: the printer draws from the paper's corner.
    m_printer->setFullPage(true);
    m_printer->setPageLayout(reportPageLayout(report));

    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportPreviewDialog::paintPages);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportPreviewDialog::showPagePosition);

    // Browsing and zoom show their icons only, their names in the tooltips; the commands keep
    // their names too. So the whole bar fits in the window, none behind the overflow arrow.
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto named = [toolBar](QAction *action) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return action;
    };
    const auto add = [this, toolBar](const QString &text, QStyle::StandardPixmap icon, auto slot) {
        QAction *action = toolBar->addAction(style()->standardIcon(icon), text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const auto addThemed = [this, toolBar](const QString &text, const QString &iconName, auto slot) {
        QAction *action = toolBar->addAction(themeIcon(iconName), text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    add(QStringLiteral("Primeira"), QStyle::SP_MediaSkipBackward, [this] { m_preview->setCurrentPage(1); });
    add(QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward,
        [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    m_page = new QSpinBox(this);
    m_page->setMinimum(1);
    m_page->setAccessibleName(QStringLiteral("Página"));
    toolBar->addWidget(m_page);
    m_pageCount = new QLabel(this);
    toolBar->addWidget(m_pageCount);
    connect(m_page, &QSpinBox::valueChanged, m_preview, &QPrintPreviewWidget::setCurrentPage);
    add(QStringLiteral("Próxima"), QStyle::SP_MediaSeekForward,
        [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    add(QStringLiteral("Última"), QStyle::SP_MediaSkipForward,
        [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    toolBar->addSeparator();
    addThemed(QStringLiteral("Reduzir"), QStringLiteral("zoom-out"), [this] { m_preview->zoomOut(); });
    addThemed(QStringLiteral("Ampliar"), QStringLiteral("zoom-in"), [this] { m_preview->zoomIn(); });
    addThemed(QStringLiteral("Largura da página"), QStringLiteral("zoom-fit-width"),
              [this] { m_preview->fitToWidth(); });
    addThemed(QStringLiteral("Página inteira"), QStringLiteral("zoom-fit-best"),
              [this] { m_preview->fitInView(); });
    toolBar->addSeparator();
    named(addThemed(QStringLiteral("Imprimir..."), QStringLiteral("document-print"),
                    &ReportPreviewDialog::print))
        ->setShortcut(QKeySequence::Print);
    named(add(QStringLiteral("Salvar PDF..."), QStyle::SP_DialogSaveButton, &ReportPreviewDialog::savePdf))
        ->setShortcut(QKeySequence::Save);
    named(addThemed(QStringLiteral("Exportar planilha..."), QStringLiteral("x-office-spreadsheet"),
                    &ReportPreviewDialog::exportSpreadsheet));
    toolBar->addSeparator();
    named(add(QStringLiteral("Fechar"), QStyle::SP_DialogCloseButton, &QDialog::accept));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_preview, 1);
    resize(900, 700);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::paintPages(QPrinter *printer)
{
    WidgetInteraction ui(this);
    guarded(ui, [&] { renderReport(m_report, *printer); });
}

void ReportPreviewDialog::print()
{
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_preview->print();
}

void ReportPreviewDialog::savePdf()
{
    QString file = m_ui->chooseSaveFile(FileKind::Relatorio, QStringLiteral("Salvar PDF"),
                                        suggestedFileName(m_report), QStringLiteral("Arquivos PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    guarded(*m_ui, [&] {
        renderToPdf(m_report, file);
        m_ui->filesWritten(QStringLiteral("Relatório salvo em PDF."), {QFileInfo(file).absoluteFilePath()});
    });
}

void ReportPreviewDialog::exportSpreadsheet()
{
    QString proposed = suggestedFileName(m_report);
    proposed.chop(4);
    QString file = m_ui->chooseSaveFile(
        FileKind::Relatorio, QStringLiteral("Exportar planilha"), proposed + QStringLiteral(".xlsx"),
        QStringLiteral("Planilha do Excel (*.xlsx);;Texto separado por ; (*.csv)"));
    if (file.isEmpty())
        return;
    if (!isSpreadsheetFileName(file))
        file += QStringLiteral(".xlsx");
    guarded(*m_ui, [&] {
        const int rows = exportReport(m_report, file);
        // The path follows in the list of files written.
        m_ui->filesWritten(QStringLiteral("Planilha gravada (%1 %2).")
                               .arg(rows)
                               .arg(rows == 1 ? QStringLiteral("linha") : QStringLiteral("linhas")),
                           {QFileInfo(file).absoluteFilePath()});
    });
}

void ReportPreviewDialog::showPagePosition()
{
    const int count = m_preview->pageCount();
    const QSignalBlocker blocker(m_page);
    m_page->setMaximum(qMax(1, count));
    m_page->setValue(m_preview->currentPage());
    m_pageCount->setText(QStringLiteral(" de %1 ").arg(count));
}

void showReportPreview(const Report &report, QWidget *parent)
{
    ReportPreviewDialog dialog(report, parent);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace kelm
