#include "backup/restoreddata.h"

#include "backup/databasecopy.h"
#include "backup/fileconnection.h"
#include "backup/foreignschema.h"
#include "backup/restorebuilder.h"
#include "db/dberror.h"
#include "db/knownschema.h"
#include "db/sqlquery.h"

#include <QSqlQuery>

namespace kelm
{

namespace
{

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// One object of the backup's schema as SQLite lists it.
struct ArchivedObject {
    QString type;
    QString name;
    QString table;
    QString sql;
};

QList<ArchivedObject> archivedObjects(const QSqlDatabase &db)
{
    SqlQuery query(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    query.exec();
    QList<ArchivedObject> objects;
    while (query.next())
        objects.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toString()});
    return objects;
}

void copyRows(const QSqlDatabase &archived, const KnownTable &table, RestoreBuilder &builder)
{
    QStringList columns;
    {
        SqlQuery info(archived, QStringLiteral("SELECT name FROM pragma_table_info(:t)"));
        info.bind(QStringLiteral("t"), table.name).exec();
        while (info.next())
            columns.append(info.value(0).toString());
    }
    builder.beginTable(table.name, columns);
    // Only the system's own names go into the statement; SQLite matches them without case.
    QStringList read;
    for (const QString &column : std::as_const(columns)) {
        const KnownColumn *known = table.column(column);
        read.append(known ? quoted(known->name) : QStringLiteral("NULL"));
    }
    QSqlQuery rows(archived);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(read.join(QStringLiteral(", ")), quoted(table.name))))
        throw DbError(describeSqlError(rows.lastError(), archived));
    const int count = int(read.size());
    QVariantList values;
    while (rows.next()) {
        values.clear();
        for (int i = 0; i < count; ++i)
            values.append(rows.value(i));
        builder.addRow(values);
    }
    if (rows.lastError().isValid())
        throw DbError(describeSqlError(rows.lastError(), archived));
}

} // namespace

QStringList rebuildFromArchivedFile(const QString &archived, const QString &target, const QString &archive)
{
    std::unique_ptr<FileConnection> source;
    try {
        source = std::make_unique<FileConnection>(archived, true);
    } catch (const CopyError &) {
        throw CopyError(RestoreBuilder::notABackup(archive));
    }
    const QSqlDatabase db = source->db();
    RestoreBuilder builder(target, archive);
    try {
        // The backup's views and triggers could otherwise call this system's functions.
        execSql(db, QStringLiteral("PRAGMA trusted_schema = OFF"));
        const QString verdict = SqlQuery(db, QStringLiteral("PRAGMA quick_check")).scalar().toString();
        if (verdict != u"ok")
            throw CopyError(RestoreBuilder::damaged(archive));
        QSet<QString> tables;
        for (const ArchivedObject &object : archivedObjects(db)) {
            const QString foreign = foreignSqliteObject(object.type, object.name, object.table);
            if (!foreign.isEmpty()) {
                builder.ignore(foreign);
                continue;
            }
            if (object.type != u"table" || object.name.startsWith(QStringLiteral("sqlite_")))
                continue;
            // A virtual table reads through a module, not the file's pages.
            if (!object.sql.startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
                throw CopyError(RestoreBuilder::notABackup(archive));
            tables.insert(object.name.toLower());
        }
        // Parents before the tables that refer to them, as the system writes them.
        for (const KnownTable &table : knownSchema()) {
            if (tables.contains(table.name.toLower()))
                copyRows(db, table, builder);
        }
        if (SqlQuery(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                        "'sqlite_sequence'"))
                .scalar()
                .toInt() > 0) {
            SqlQuery counters(db, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            counters.exec();
            while (counters.next())
                builder.keepCounter(counters.value(0).toString(), counters.value(1).toLongLong());
        }
    } catch (const CopyError &) {
        throw;
    } catch (const NotKelmDatabase &) {
        throw CopyError(RestoreBuilder::damaged(archive));
    } catch (const DbError &) {
        // Read errors of the backup's own file: what SQLite says of it is in the log.
        throw CopyError(RestoreBuilder::damaged(archive));
    }
    source.reset();
    return builder.finish();
}

QString ignoredObjectsText(const QStringList &ignored)
{
    if (ignored.isEmpty())
        return {};
    constexpr qsizetype shown = 20;
    QString text = QStringLiteral("A cópia de segurança continha objetos que o KELM não criou; foram "
                                  "ignorados (nem executados nem copiados): ") +
                   ignored.mid(0, shown).join(QStringLiteral("; "));
    if (ignored.size() > shown)
        text += QStringLiteral("; e mais %1").arg(ignored.size() - shown);
    return text + u'.';
}

} // namespace kelm
