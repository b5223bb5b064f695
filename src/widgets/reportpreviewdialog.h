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

class Interaction;

// The preview every report opens in: its pages, zoom, page navigation, printing through the
// print dialog, saving as PDF and exporting the report's rows to a spreadsheet.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    // `ui` asks for file names and says what happened; by default the dialog's own boxes.
    explicit ReportPreviewDialog(const Report &report, QWidget *parent = nullptr, Interaction *ui = nullptr);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget *previewWidget() const { return m_preview; }

    // "Exportar planilha...": the rows in .xlsx or .csv, as chosen.
    void exportSpreadsheet();

private:
    void paintPages(QPrinter *printer);
    void print();
    void savePdf();
    void showPagePosition();

    Report m_report;
    std::unique_ptr<Interaction> m_ownUi;
    Interaction *m_ui = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_pageCount = nullptr;
};

// Opens the preview maximised and modal; returns when the person closes it.
void showReportPreview(const Report &report, QWidget *parent = nullptr);

} // namespace kelm
