#include "db/emptyschema.h"

#include "db/reportviews.h"
#include "db/schema.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"

namespace kelm
{

QStringList tablesInCreationOrder(const QSqlDatabase &db)
{
    const QString sql =
        SqlDialect::isPostgres(db)
            ? QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.oid")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    SqlQuery query(db, sql);
    query.exec();
    QStringList tables;
    while (query.next())
        tables.append(query.value(0).toString());
    return tables;
}

void createEmptySchema(const QSqlDatabase &db)
{
    const bool postgres = SqlDialect::isPostgres(db);
    // The same statements as a new database, so the copy has exactly the shape of one.
    {
        Transaction tx(db);
        if (postgres)
            createPostgresSupport(db);
        createBaseSchema(db);
        tx.commit();
    }
    upgradeDatabase(db);
    Transaction tx(db);
    if (postgres)
        createReportViews(db);
    // The upgrade's own rows (tax tables, register types) come from the source instead.
    QStringList tables = tablesInCreationOrder(db);
    std::reverse(tables.begin(), tables.end());
    for (const QString &table : tables)
        execSql(db, QStringLiteral("DELETE FROM \"%1\"").arg(table));
    if (!postgres && SqlDialect(db).tableExists(QStringLiteral("sqlite_sequence")))
        execSql(db, QStringLiteral("DELETE FROM sqlite_sequence"));
    tx.commit();
}

} // namespace kelm
