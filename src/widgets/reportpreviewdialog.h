#pragma once

#include "reports/report.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QSpinBox;

namespace kelm
{

// The preview every report opens in: its pages, zoom, page navigation, printing through the
// print dialog and saving as PDF.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreviewDialog(const Report &report, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget *previewWidget() const { return m_preview; }

private:
    void paintPages(QPrinter *printer);
    void print();
    void savePdf();
    void showPagePosition();

    Report m_report;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_pageCount = nullptr;
};

// Opens the preview maximised and modal; returns when the person closes it.
void showReportPreview(const Report &report, QWidget *parent = nullptr);

} // namespace kelm
