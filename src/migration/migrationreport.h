#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelm
{

struct MigratedTable {
    QString name;    // the table in the system's database
    QString oldName; // as the old file spells it
    qint64 rowsRead = 0;
    qint64 rowsWritten = 0;
    QStringList ignoredColumns; // columns of the old file the system does not know
};

// A row of the old file that could not be carried, with the reason.
struct RefusedRow {
    QString table;
    qint64 rowNumber = 0; // 1 for the table's first row in the old file
    QString key;          // the row's key values, to find it in the old file
    QString reason;
};

struct MigrationReport {
    QString source;
    QString target;
    QList<MigratedTable> tables;
    QStringList missingTables; // known tables the old file does not have (created empty or by the upgrade)
    QStringList ignoredTables; // tables of the old file the system does not know
    QList<RefusedRow> refusedRows;
    QStringList upgradeChanges;

    // The report as plain text, one line per table, then every refused row.
    QString toText() const;
};

} // namespace kelm
