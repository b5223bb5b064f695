#pragma once

#include "db/dberror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>

namespace kelm
{

// A prepared statement that raises DbError instead of returning false, so a failed
// write can never be mistaken for success.
class SqlQuery
{
public:
    SqlQuery(const QSqlDatabase &db, const QString &sql);

    SqlQuery &bind(const QString &name, const QVariant &value);
    SqlQuery &bind(std::initializer_list<std::pair<QString, QVariant>> values);
    SqlQuery &exec();

    bool next() { return m_query.next(); }
    QVariant value(int index) const { return m_query.value(index); }
    QVariant value(const QString &name) const { return m_query.value(name); }
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    // The key the insert made. On PostgreSQL (whose driver has none) an insert of VALUES into a
    // table with a numbered key returns that key, read here.
    QVariant lastInsertId();
    QSqlQuery &raw() { return m_query; }
    // Ends the read so its snapshot is released: a write on the same connection while a
    // read is still open would have to upgrade an old snapshot, which SQLite refuses at once
    // (no busy wait) whenever another process has written since.
    void finish() { m_query.finish(); }

    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar();

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
    QString m_sql;
    bool m_returnsKey = false;
    std::optional<QVariant> m_key;
};

// Runs one statement without parameters.
void execSql(const QSqlDatabase &db, const QString &sql);

// A server connection's settings, after it is opened (and opened again after a loss: a lost
// connection is reopened at its next statement outside a transaction).
void prepareServerSession(const QSqlDatabase &db);

// The Portuguese message for a failed statement on `db` (locked, no permission, damaged,
// disk full, ...). SQLite's own English text goes to the log only.
QString describeSqlError(const QSqlError &error, const QSqlDatabase &db = QSqlDatabase());
// The same for a connection to a PostgreSQL server (SQLSTATE codes).
QString postgresFailureMessage(const QSqlError &error, const QSqlDatabase &db);

// Raised (in debug builds; logged otherwise) when a write starts on a connection that still
// has a read open outside a write transaction: finish the read first, or begin the
// transaction before reading.
void checkNoOpenRead(const QSqlDatabase &db, const QSqlQuery *writing);

// BEGIN IMMEDIATE takes the write lock at once, so two processes never deadlock
// upgrading a read lock; the busy timeout then makes the second one wait its turn.
// On PostgreSQL the same: BEGIN and a transaction-wide advisory lock that one writer holds
// at a time; a transaction opened inside another is a savepoint.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
    int m_savepoint = -1; // PostgreSQL: 0 outermost, above it the savepoint's number
};

} // namespace kelm
