#pragma once

// Reads an Access table with mdbtools' own `mdb-export`, a reader independent of the
// system's, so tests can compare what each of them sees.

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace kelm::test
{

// Every row of `table` as text: dates as "yyyy-MM-dd HH:mm:ss", currency with its four
// decimals, yes/no as 0/1, null as a null QString. The first row holds the column names.
inline QList<QStringList> mdbExport(const QString &file, const QString &table)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                                                 QStringLiteral("-b"), QStringLiteral("strip"), file, table});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("mdb-export failed: %s", process.readAllStandardError().constData());
        return {};
    }
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    bool any = false;
    auto endField = [&] {
        row.append(field.isEmpty() && !wasQuoted ? QString() : field);
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        any = true;
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field.append(u'"');
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
            wasQuoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            endField();
            rows.append(row);
            row.clear();
            any = false;
        } else {
            field.append(c);
        }
    }
    if (any) {
        endField();
        rows.append(row);
    }
    return rows;
}

} // namespace kelm::test
