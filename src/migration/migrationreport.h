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

// A row of the old file that could not be carried, with the reason, kept whole: every column
// of the old table with its value as the old file held it (a null value is a null QString).
struct RefusedRow {
    QString table;
    qint64 rowNumber = 0; // 1 for the table's first row in the old file
    QString key;          // the row's key values, to find it in the old file
    QString reason;
    QStringList columns;  // as the old file names them
    QStringList values;
};

struct MigrationReport {
    QString source;
    QString target;
    QList<MigratedTable> tables;
    QStringList missingTables; // known tables the old file does not have (created empty or by the upgrade)
    QStringList ignoredTables; // tables of the old file the system does not know
    QList<RefusedRow> refusedRows;
    QString refusedRowsFile; // the .csv holding the refused rows whole, beside the database
    QStringList upgradeChanges;

    // The report as plain text, one line per table, then every refused row.
    QString toText() const;

    // The refused rows whole, one line per column of each ("tabela;linha;motivo;coluna;valor"),
    // for a spreadsheet program: UTF-8 with its mark, ";" between fields.
    QByteArray refusedRowsCsv() const;
    // The same rows as events of the new database's history: a summary of the migration, then
    // each refused row with its reason and every column, in as many events as the history's
    // column width needs (each numbered "k/n").
    QStringList historyEvents() const;
};

// The user the migration's events are recorded under (no one is logged in yet).
inline const QString MigrationHistoryUser = QStringLiteral("MIGRAÇÃO");
// The width of an event in the history (tbl_audit.id_evento).
inline constexpr qsizetype HistoryEventWidth = 150;

// Writes `bytes` to `file` whole and owner-only (the old rows may hold personal data and
// password forms); false when it could not.
bool writeOwnerOnlyFile(const QString &file, const QByteArray &bytes);

} // namespace kelm
