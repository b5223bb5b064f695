#pragma once

// What a database holds as an independent tool reads it: `sqlite3` on a file, `psql` on a
// server; one value per line, the tool's complaints after them.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelm::test
{

inline QString toolReads(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return (QString::fromUtf8(process.readAllStandardOutput()).trimmed() +
            QString::fromUtf8(process.readAllStandardError()).trimmed());
}

inline QString sqlite3Reads(const QString &file, const QString &sql)
{
    return toolReads(QStringLiteral("sqlite3"), {file, sql});
}

inline QString psqlReads(const QString &url, const QString &sql)
{
    return toolReads(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-At"), url, QStringLiteral("-c"), sql});
}

} // namespace kelm::test
