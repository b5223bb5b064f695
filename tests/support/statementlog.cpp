#include "statementlog.h"

#include "db/sqlitecursor.h"
#include "db/sqlquery.h"

#include <sqlite3.h>

namespace kelm::test
{

StatementLog::StatementLog(const QSqlDatabase &db)
    : m_handle(sqliteHandle(db))
{
    sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::record, this);
}

StatementLog::~StatementLog()
{
    sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
}

int StatementLog::record(unsigned type, void *self, void *statement, void *)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (expanded) {
        static_cast<StatementLog *>(self)->m_statements.append(QString::fromUtf8(expanded));
        sqlite3_free(expanded);
    }
    return 0;
}

QStringList queryPlan(const QSqlDatabase &db, const QString &sql)
{
    SqlQuery plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    plan.exec();
    QStringList lines;
    while (plan.next())
        lines.append(plan.value(3).toString());
    return lines;
}

} // namespace kelm::test
