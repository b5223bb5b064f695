#pragma once

#include "backup/fileconnection.h"
#include "db/knownschema.h"
#include "db/sqlquery.h"

#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>

namespace kelm
{

// The database a restore puts in place, built from the system's own statements and filled
// with the rows of the system's known tables and columns as a backup holds them. Nothing the
// backup declares (a table's definition, an index, a trigger, a view, a function) is run or
// copied; what it holds besides the known tables and columns is only named in `ignored()`.
// The file is removed again unless finish() completes.
class RestoreBuilder
{
public:
    // `target`: a new SQLite file, owner-only. `archive`: the backup the person chose, for
    // messages. Throws CopyError.
    RestoreBuilder(const QString &target, const QString &archive);
    ~RestoreBuilder();
    RestoreBuilder(const RestoreBuilder &) = delete;
    RestoreBuilder &operator=(const RestoreBuilder &) = delete;

    // The rows that follow belong to `table`, each with a value per name of `columns` (the
    // backup's names). A column the system does not know is named and its values dropped;
    // "rowid" is the server's column for SQLite's own rowid. False for a table the system
    // does not know (named; its rows are not to be given).
    bool beginTable(const QString &table, const QStringList &columns);
    void addRow(const QVariantList &values);
    // The last number the backup's auto-numbering of `table` gave: no later row reuses it.
    void keepCounter(const QString &table, qint64 last);
    void ignore(const QString &what);

    // The base tables must all have been given. Commits the rows, brings the database up to
    // the current shape (the upgrade) and returns what was ignored. Throws CopyError.
    QStringList finish();

    // Refusals that say what is true of the backup.
    static QString notABackup(const QString &archive);
    static QString damaged(const QString &archive);

private:
    QStringList complete();

    QString m_target;
    QString m_archive;
    std::unique_ptr<FileConnection> m_connection;
    std::optional<Transaction> m_transaction;
    QSet<const KnownTable *> m_given;
    const KnownTable *m_table = nullptr;
    QList<int> m_positions; // for each value of a row, its place in the insert; -1 dropped
    QSqlQuery m_insert;
    QStringList m_ignored;
    QList<std::pair<QString, qint64>> m_counters; // in the order the backup gave them
    bool m_finished = false;
};

} // namespace kelm
