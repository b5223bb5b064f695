#pragma once

#include <QSqlDatabase>
#include <QStringList>

struct sqlite3;

namespace kelm::test
{

// Every statement SQLite runs on `db` while this lives, with its bound values written in.
class StatementLog
{
public:
    explicit StatementLog(const QSqlDatabase &db);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    const QStringList &statements() const { return m_statements; }

private:
    static int record(unsigned type, void *self, void *statement, void *);

    sqlite3 *m_handle;
    QStringList m_statements;
};

// The detail lines of SQLite's EXPLAIN QUERY PLAN for `sql`.
QStringList queryPlan(const QSqlDatabase &db, const QString &sql);

} // namespace kelm::test
