#pragma once

#include <QDebug>
#include <QProcess>
#include <QString>
#include <QStringList>

// Reading a written .xlsx back with python3's openpyxl, independent of the system's own writer.
namespace kelm::test
{

// The workbook's first sheet, one line per row, cells by tabs: "n:1500.0" a number,
// "d:2010-03-10" a date, "s:text" a text, "" an empty cell. Empty when it cannot be read.
inline QStringList workbookRows(const QString &file)
{
    static const char script[] = R"(import sys, datetime, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows(values_only=True):
    cells = []
    for v in row:
        if v is None: cells.append('')
        elif isinstance(v, datetime.datetime): cells.append('d:' + v.date().isoformat())
        elif isinstance(v, (int, float)): cells.append('n:' + repr(float(v)))
        else: cells.append('s:' + str(v))
    print('\t'.join(cells))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace kelm::test
