#pragma once

#include "reports/report.h"
#include "util/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// A report's rows as a spreadsheet reads them: one row per record, one column per field the
// record prints (group headings first, then the detail line), captioned with the heading
// printed above the column (or beside it, in a group heading). Amounts become numbers and
// dates become dates; every other value stays the text the report prints.
namespace kelm
{

struct ExportCell {
    enum class Kind { Empty, Text, Amount, Integer, Date };
    Kind kind = Kind::Empty;
    QString text; // Text
    Money amount; // Amount
    qint64 integer = 0;
    QDate date;

    friend bool operator==(const ExportCell &, const ExportCell &) = default;
};

struct ExportTable {
    QString title;
    QStringList captions;
    QList<QList<ExportCell>> rows;
};

ExportTable exportTable(const Report &report);

// ".xlsx" (one worksheet, bold captions, amounts "#,##0.00", dates "dd/mm/yyyy") or ".csv"
// (UTF-8 with BOM, ";" between fields, amounts "1234,56", dates "dd/mm/aaaa"), by the file's
// suffix; anything else is refused. The file is replaced only once complete. Returns the
// number of rows written; throws ReportError when the file cannot be written.
int exportReport(const Report &report, const QString &fileName);

// True when exportReport can write a file of this name.
bool isSpreadsheetFileName(const QString &fileName);

} // namespace kelm
