#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelm
{

class SqlQuery;

// The few places where one SQL text cannot serve both SQLite and PostgreSQL. Data modules
// write their statements once and ask the dialect for these pieces only; everything else
// (substr, CAST, ||, COALESCE, ORDER BY ... LIMIT) is the same on both engines.
class SqlDialect
{
public:
    explicit SqlDialect(const QSqlDatabase &db);

    static bool isPostgres(const QSqlDatabase &db);
    bool postgres() const { return m_postgres; }

    // Text compared ignoring case the way SQLite's KELM_CI collation does (Unicode case
    // folding; accents stay significant): "a = b COLLATE KELM_CI" on SQLite,
    // "kelm_ci(a) = kelm_ci(b)" on PostgreSQL.
    QString equalsCaseless(const QString &left, const QString &right) const;
    // An ORDER BY key in the same order on both engines: folded text, compared by code point.
    QString orderCaseless(const QString &expression) const;

    // "INSERT INTO t (...) VALUES (...)" that skips a row whose key exists.
    QString insertOrIgnore(const QString &insert) const;
    // "INSERT INTO t (...) VALUES (...)" that replaces the row with the same `keys`.
    QString insertOrReplace(const QString &insert, const QStringList &keys, const QStringList &columns) const;

    // " RETURNING column" on PostgreSQL (its driver has no last insert id), empty on SQLite.
    QString returning(const QString &column) const;
    // The key the insert just made; `query` ran an insert that ended with returning(column).
    QVariant insertedId(SqlQuery &query) const;

    // Runs table DDL written for SQLite; on PostgreSQL in its types (docs/architecture.md),
    // with a rowid column where the data modules use one and the numbering of AUTOINCREMENT.
    void execDdl(const QString &sqliteDdl) const;

    bool tableExists(const QString &table) const;

    // PostgreSQL gives column names back in lower case; this is the name as the statement
    // `sql` or the schema writes it ("descInssDevolvido"), for code that keys rows by name.
    QString fieldNameAsWritten(const QString &name, const QString &sql) const;

    // "Now" on the server, local time, "yyyy-MM-dd HH:mm:ss".
    QString nowText() const;

private:
    QSqlDatabase m_db;
    bool m_postgres = false;
};

// PostgreSQL: the functions the schema relies on (kelm_ci, the identity follow-up).
void createPostgresSupport(const QSqlDatabase &db);

} // namespace kelm
