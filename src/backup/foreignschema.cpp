#include "backup/foreignschema.h"

#include "db/knownschema.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"

namespace kelm
{

QString foreignSqliteObject(const QString &type, const QString &name, const QString &table)
{
    if (name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
        return {};
    if (type == u"table")
        return knownTable(name) ? QString() : QStringLiteral("tabela %1").arg(name);
    if (type == u"index")
        return knownIndexNames().contains(name.toLower())
                   ? QString()
                   : QStringLiteral("índice %1 (tabela %2)").arg(name, table);
    if (type == u"trigger")
        return QStringLiteral("gatilho %1 (tabela %2)").arg(name, table);
    if (type == u"view")
        return QStringLiteral("visão %1").arg(name);
    return QStringLiteral("%1 %2").arg(type, name);
}

bool ownServerConstraint(const QString &table, const QString &name)
{
    const QString lower = name.toLower();
    if (!lower.startsWith(table.toLower() + u'_'))
        return false;
    for (const char *suffix : {"_pkey", "_fkey", "_key", "_not_null"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

bool ownServerFunction(const QString &signature)
{
    const QString name = signature.section(u'(', 0, 0);
    return name == u"kelm_ci" || name == u"kelm_sync_identity" || name == u"kelm_timestamp";
}

namespace
{

QList<QStringList> rows(const QSqlDatabase &db, const QString &sql, int columns)
{
    SqlQuery query(db, sql);
    query.exec();
    QList<QStringList> all;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i).toString());
        all.append(row);
    }
    return all;
}

void addUnknownColumns(const QSqlDatabase &db, const QString &table, const QString &sql, QStringList &found)
{
    const KnownTable *known = knownTable(table);
    SqlQuery query(db, sql);
    query.bind(QStringLiteral("t"), table).exec();
    while (query.next()) {
        const QString column = query.value(0).toString();
        if (!known->column(column) && column.compare(u"rowid", Qt::CaseInsensitive) != 0)
            found.append(QStringLiteral("coluna %1.%2").arg(known->name, column));
    }
}

QStringList sqliteForeignObjects(const QSqlDatabase &db)
{
    QStringList found;
    QStringList tables;
    for (const QStringList &object :
         rows(db, QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master ORDER BY rowid"), 3)) {
        const QString foreign = foreignSqliteObject(object.at(0), object.at(1), object.at(2));
        if (!foreign.isEmpty())
            found.append(foreign);
        else if (object.at(0) == u"table" && knownTable(object.at(1)))
            tables.append(object.at(1));
    }
    for (const QString &table : std::as_const(tables))
        addUnknownColumns(db, table, QStringLiteral("SELECT name FROM pragma_table_info(:t)"), found);
    return found;
}

QStringList serverForeignObjects(const QSqlDatabase &db)
{
    QStringList found;
    QStringList tables;
    for (const QStringList &table :
         rows(db,
              QStringLiteral("SELECT table_name, table_type FROM information_schema.tables "
                             "WHERE table_schema = current_schema() ORDER BY table_name"),
              2)) {
        if (table.at(1) == u"VIEW") {
            if (!table.at(0).startsWith(QStringLiteral("relatorio_")))
                found.append(QStringLiteral("visão %1").arg(table.at(0)));
        } else if (knownTable(table.at(0))) {
            tables.append(table.at(0));
        } else {
            found.append(QStringLiteral("tabela %1").arg(table.at(0)));
        }
    }
    for (const QString &table : std::as_const(tables))
        addUnknownColumns(
            db, table,
            QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                           "current_schema() AND table_name = :t"),
            found);
    for (const QStringList &trigger :
         rows(db,
              QStringLiteral(
                  "SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                  "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                  "AND NOT t.tgisinternal ORDER BY 2, 1"),
              2)) {
        if (!knownTable(trigger.at(1)) ||
            trigger.at(0).compare(trigger.at(1) + QStringLiteral("_numeracao"), Qt::CaseInsensitive) != 0)
            found.append(QStringLiteral("gatilho %1 (tabela %2)").arg(trigger.at(0), trigger.at(1)));
    }
    for (const QStringList &function :
         rows(db,
              QStringLiteral("SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                             "WHERE n.nspname = current_schema() ORDER BY 1"),
              1)) {
        if (!ownServerFunction(function.at(0)))
            found.append(QStringLiteral("função %1").arg(function.at(0)));
    }
    for (const QStringList &constraint :
         rows(db,
              QStringLiteral("SELECT k.conname, c.relname FROM pg_constraint k JOIN pg_class c ON c.oid = "
                             "k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                             "current_schema() ORDER BY 2, 1"),
              2)) {
        if (!ownServerConstraint(constraint.at(1), constraint.at(0)))
            found.append(QStringLiteral("restrição %1 (tabela %2)").arg(constraint.at(0), constraint.at(1)));
    }
    for (const QStringList &index : rows(
             db,
             QStringLiteral("SELECT indexname, tablename FROM pg_indexes WHERE schemaname = current_schema() "
                            "ORDER BY 2, 1"),
             2)) {
        if (!knownIndexNames().contains(index.at(0).toLower()) &&
            !ownServerConstraint(index.at(1), index.at(0)))
            found.append(QStringLiteral("índice %1 (tabela %2)").arg(index.at(0), index.at(1)));
    }
    return found;
}

} // namespace

QStringList foreignSchemaObjects(const QSqlDatabase &db)
{
    return SqlDialect::isPostgres(db) ? serverForeignObjects(db) : sqliteForeignObjects(db);
}

} // namespace kelm
