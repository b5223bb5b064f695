#include "backup/databasecopy.h"

#include "backup/fileconnection.h"
#include "common/interaction.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/emptyschema.h"
#include "db/sqldialect.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

namespace kelm
{

namespace
{

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A schema object as SQLite stores it.
struct SchemaObject {
    QString type;
    QString name;
    QString sql;
};

QList<SchemaObject> schemaOf(const QSqlDatabase &db)
{
    SqlQuery query(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    query.exec();
    QList<SchemaObject> objects;
    while (query.next())
        objects.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return objects;
}

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

struct Column {
    QString name;
    bool number = false;
    bool real = false;
};

bool onServer(const QSqlDatabase &db)
{
    return SqlDialect::isPostgres(db);
}

QList<Column> columnsOf(const QSqlDatabase &db, const QString &table)
{
    const bool server = onServer(db);
    SqlQuery query(db, server
                           ? QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND table_name = :pTabela "
                                            "ORDER BY ordinal_position")
                           : QStringLiteral("SELECT name, type FROM pragma_table_info(:pTabela)"));
    query.bind(QStringLiteral("pTabela"), table).exec();
    QList<Column> columns;
    while (query.next()) {
        const QString type = query.value(1).toString().toUpper();
        const bool real = type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("DOUB")) ||
                          type.contains(QStringLiteral("FLOA"));
        const bool number = real || type.contains(QStringLiteral("INT")) ||
                            type.contains(QStringLiteral("NUM")) || type.contains(QStringLiteral("DEC")) ||
                            type.contains(QStringLiteral("BOOL")) || type.contains(QStringLiteral("CURR"));
        columns.append({query.value(0).toString(), number, real});
    }
    return columns;
}

QString figureText(const QVariant &value, const Column &column)
{
    if (value.isNull())
        return QStringLiteral("-");
    if (column.real)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 0);
    return value.toString();
}

TableFigures figuresOf(const QSqlDatabase &db, const QString &table)
{
    QList<Column> columns = columnsOf(db, table);
    // The server's rowid column is SQLite's hidden rowid: counted on neither side.
    columns.removeIf(
        [](const Column &column) { return column.name.compare(u"rowid", Qt::CaseInsensitive) == 0; });
    std::sort(columns.begin(), columns.end(),
              [](const Column &a, const Column &b) { return a.name.toLower() < b.name.toLower(); });
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const Column &column : columns) {
        // A number column's sum; the total length of any other (text, dates, the password form).
        parts.append(column.number ? QStringLiteral("SUM(%1)").arg(quoted(column.name))
                                   : QStringLiteral("SUM(LENGTH(%1))").arg(quoted(column.name)));
    }
    SqlQuery query(db, QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + quoted(table));
    query.exec();
    TableFigures figures{table.toLower(), 0, {}};
    if (!query.next())
        return figures;
    figures.rows = query.value(0).toLongLong();
    QStringList sums;
    for (qsizetype i = 0; i < columns.size(); ++i)
        sums.append(figureText(query.value(int(i) + 1), columns.at(i)));
    figures.sums = sums.join(u';');
    return figures;
}

void refuseUnlessEmpty(const QString &target)
{
    const QFileInfo info(target);
    if (!info.exists())
        return;
    if (!info.isFile())
        throw CopyError(QStringLiteral("O destino \"%1\" não é um arquivo.").arg(native(target)));
    if (info.size() == 0)
        return;
    int objects = 0;
    try {
        FileConnection existing(target);
        objects =
            SqlQuery(existing.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).scalar().toInt();
    } catch (const KelmError &) {
        objects = -1;
    }
    if (objects != 0)
        throw CopyError(
            QStringLiteral("O destino \"%1\" já contém dados. A cópia só é feita para um banco de "
                           "dados vazio; nada foi alterado.")
                .arg(native(target)));
}

// Every row of `table`, each value bound with the type it was read with.
void copyRows(const QSqlDatabase &source, const QSqlDatabase &target, const QString &table)
{
    SqlQuery read(source,
                  QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" ORDER BY rowid"));
    read.exec();
    const QSqlRecord record = read.raw().record();
    QStringList names;
    QStringList marks;
    for (int i = 0; i < record.count(); ++i) {
        names.append(quoted(record.fieldName(i)));
        marks.append(QStringLiteral(":v%1").arg(i));
    }
    SqlQuery write(
        target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    while (read.next()) {
        for (int i = 0; i < record.count(); ++i)
            write.bind(marks.at(i).mid(1), read.value(i));
        write.exec();
    }
}

void copyInto(const QSqlDatabase &source, const QSqlDatabase &target, Interaction &progress)
{
    const QList<SchemaObject> objects = schemaOf(source);
    int tables = 0;
    for (const SchemaObject &object : objects)
        tables += object.type == u"table" ? 1 : 0;
    progress.progressBegin(QStringLiteral("Copiando o banco de dados"), tables + 1);
    struct End {
        Interaction &ui;
        ~End() { ui.progressEnd(); }
    } end{progress};

    Transaction transaction(target);
    int done = 0;
    for (const SchemaObject &object : objects) {
        if (object.type != u"table")
            continue;
        execSql(target, object.sql);
        copyRows(source, target, object.name);
        progress.progressStep(++done);
    }
    // The counters of AUTOINCREMENT tables, as stored: a row deleted at the end of a table
    // still keeps its number from being used again.
    const bool counters =
        SqlQuery(source, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"))
            .scalar()
            .toInt() > 0;
    if (counters) {
        execSql(target, QStringLiteral("DELETE FROM sqlite_sequence"));
        copyRows(source, target, QStringLiteral("sqlite_sequence"));
    }
    // Indexes, triggers and views once the rows are in: a trigger must not fire on the copy.
    for (const SchemaObject &object : objects) {
        if (object.type != u"table")
            execSql(target, object.sql);
    }
    transaction.commit();
    progress.progressStep(++done);
}

// The copy's figures must equal the source's, table by table.
void checkFigures(const QList<TableFigures> &expected, const QList<TableFigures> &copied)
{
    if (copied == expected)
        return;
    QString table;
    for (qsizetype i = 0; i < expected.size() && table.isEmpty(); ++i) {
        if (i >= copied.size() || copied.at(i) != expected.at(i))
            table = expected.at(i).table;
    }
    throw CopyError(QStringLiteral("A cópia da tabela %1 não confere com o original; nada foi gravado.")
                        .arg(table.isEmpty() ? QStringLiteral("(lista de tabelas)") : table));
}

QString outdatedSource(const QString &table, const QString &what)
{
    return QStringLiteral("O banco de dados de origem não tem a forma atual (tabela %1: %2). Atualize-o "
                          "(kelm-cli upgrade) antes de copiá-lo; nada foi gravado.")
        .arg(table, what);
}

// One source column read into one target column.
struct ColumnPair {
    QString from;
    QString to;
};

// The target's columns matched by name with the source's. SQLite's hidden rowid is the server's
// rowid column of the tables read by rowid.
QList<ColumnPair> columnPairs(const QSqlDatabase &source, const QString &sourceTable,
                              const QSqlDatabase &target, const QString &targetTable)
{
    QHash<QString, QString> sourceNames;
    for (const Column &column : columnsOf(source, sourceTable))
        sourceNames.insert(column.name.toLower(), column.name);
    QList<ColumnPair> pairs;
    for (const Column &column : columnsOf(target, targetTable)) {
        const QString key = column.name.toLower();
        if (sourceNames.contains(key))
            pairs.append({sourceNames.take(key), column.name});
        else if (key == u"rowid" && !onServer(source))
            pairs.append({QStringLiteral("rowid"), column.name});
        else
            throw CopyError(
                outdatedSource(targetTable, QStringLiteral("falta a coluna %1").arg(column.name)));
    }
    for (auto it = sourceNames.cbegin(); it != sourceNames.cend(); ++it) {
        if (it.key() == u"rowid" && !onServer(target))
            pairs.append({it.value(), QStringLiteral("rowid")});
        else
            throw CopyError(
                outdatedSource(sourceTable, QStringLiteral("coluna %1 desconhecida").arg(it.value())));
    }
    return pairs;
}

[[noreturn]] void throwFailed(const QSqlQuery &query, const QSqlDatabase &db)
{
    throw DbError(onServer(db) ? postgresFailureMessage(query.lastError(), db)
                               : describeSqlError(query.lastError(), db));
}

// Every row of one table, each value as the source gives it.
void copyTableRows(const QSqlDatabase &source, const QString &sourceTable, const QSqlDatabase &target,
                   const QString &targetTable)
{
    const QList<ColumnPair> pairs = columnPairs(source, sourceTable, target, targetTable);
    QStringList from;
    QStringList to;
    QStringList marks;
    bool readsRowid = false;
    for (const ColumnPair &pair : pairs) {
        from.append(quoted(pair.from));
        to.append(quoted(pair.to));
        marks.append(QStringLiteral("?"));
        readsRowid = readsRowid || pair.from.compare(u"rowid", Qt::CaseInsensitive) == 0;
    }
    QString select =
        QStringLiteral("SELECT %1 FROM %2").arg(from.join(QStringLiteral(", ")), quoted(sourceTable));
    // In the order the rows were written, so that SQLite numbers them the same again.
    if (!onServer(source) || readsRowid)
        select += QStringLiteral(" ORDER BY rowid");
    QSqlQuery read(source);
    read.setForwardOnly(true);
    if (!read.exec(select))
        throwFailed(read, source);
    QSqlQuery write(target);
    if (!write.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(targetTable), to.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throwFailed(write, target);
    const int count = int(pairs.size());
    while (read.next()) {
        for (int i = 0; i < count; ++i)
            write.bindValue(i, read.value(i));
        if (!write.exec())
            throwFailed(write, target);
    }
    if (read.lastError().isValid())
        throwFailed(read, source);
}

struct NumberedColumn {
    QString table;
    QString column;
};

QList<NumberedColumn> serverNumberedColumns(const QSqlDatabase &db)
{
    SqlQuery query(db, QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                      "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
    query.exec();
    QList<NumberedColumn> columns;
    while (query.next())
        columns.append({query.value(0).toString(), query.value(1).toString()});
    return columns;
}

// The last number a server's auto-numbered column gave; 0 when it gave none.
qint64 serverCounter(const QSqlDatabase &db, const QString &table, const QString &column)
{
    return SqlQuery(
               db,
               QStringLiteral(
                   "SELECT coalesce(pg_sequence_last_value(pg_get_serial_sequence(:t, :c)::regclass), 0)"))
        .bind({{QStringLiteral("t"), quoted(table)}, {QStringLiteral("c"), column}})
        .scalar()
        .toLongLong();
}

// SQLite's AUTOINCREMENT counter of `table`; 0 when it has none.
qint64 sqliteCounter(const QSqlDatabase &db, const QString &table)
{
    if (!SqlDialect(db).tableExists(QStringLiteral("sqlite_sequence")))
        return 0;
    return SqlQuery(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE lower(name) = lower(:t)"))
        .bind(QStringLiteral("t"), table)
        .scalar()
        .toLongLong();
}

// The next number each auto-numbered key gives is the one the source would give: a row deleted
// at the end of a table keeps its number from being used again.
void copyCounters(const QSqlDatabase &source, const QSqlDatabase &target)
{
    if (onServer(target)) {
        for (const NumberedColumn &numbered : serverNumberedColumns(target)) {
            qint64 counter = 0;
            if (onServer(source))
                counter = serverCounter(source, numbered.table, numbered.column);
            else if (numbered.column != u"rowid")
                counter = sqliteCounter(source, numbered.table);
            const qint64 highest = SqlQuery(target, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                                        .arg(quoted(numbered.column), quoted(numbered.table)))
                                       .scalar()
                                       .toLongLong();
            const qint64 last = std::max(counter, highest);
            SqlQuery(target, QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :c), :v, :chamado)"))
                .bind({{QStringLiteral("t"), quoted(numbered.table)},
                       {QStringLiteral("c"), numbered.column},
                       {QStringLiteral("v"), std::max<qint64>(last, 1)},
                       {QStringLiteral("chamado"), last > 0}})
                .exec();
        }
        return;
    }
    if (!onServer(source))
        return;
    QHash<QString, QString> targetNames;
    for (const QString &table : tablesInCreationOrder(target))
        targetNames.insert(table.toLower(), table);
    for (const NumberedColumn &numbered : serverNumberedColumns(source)) {
        if (numbered.column == u"rowid" || !targetNames.contains(numbered.table.toLower()))
            continue;
        const qint64 counter = serverCounter(source, numbered.table, numbered.column);
        const QString table = targetNames.value(numbered.table.toLower());
        SqlQuery(target, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :t"))
            .bind(QStringLiteral("t"), table)
            .exec();
        if (counter > 0)
            SqlQuery(target, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:t, :v)"))
                .bind({{QStringLiteral("t"), table}, {QStringLiteral("v"), counter}})
                .exec();
    }
}

// Every row of the source into the target, whose schema (the current one) is in place and empty.
void fillFromSource(const QSqlDatabase &source, const QSqlDatabase &target, Interaction &progress)
{
    const QStringList targetTables = tablesInCreationOrder(target);
    QHash<QString, QString> sourceTables;
    for (const QString &table : tablesInCreationOrder(source))
        sourceTables.insert(table.toLower(), table);
    progress.progressBegin(QStringLiteral("Copiando o banco de dados"), int(targetTables.size()) + 1);
    struct End {
        Interaction &ui;
        ~End() { ui.progressEnd(); }
    } end{progress};
    int done = 0;
    for (const QString &table : targetTables) {
        const QString sourceTable = sourceTables.take(table.toLower());
        if (sourceTable.isEmpty())
            throw CopyError(outdatedSource(table, QStringLiteral("a tabela falta")));
        copyTableRows(source, sourceTable, target, table);
        progress.progressStep(++done);
    }
    if (!sourceTables.isEmpty())
        throw CopyError(outdatedSource(sourceTables.cbegin().value(), QStringLiteral("tabela desconhecida")));
    copyCounters(source, target);
    progress.progressStep(++done);
}

// One consistent view of the source for the rows and for the figures they are checked against.
class SourceSnapshot
{
public:
    explicit SourceSnapshot(const QSqlDatabase &source)
        : m_db(source)
    {
        execSql(m_db, onServer(m_db) ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                     : QStringLiteral("BEGIN"));
    }
    ~SourceSnapshot()
    {
        if (m_open)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    SourceSnapshot(const SourceSnapshot &) = delete;
    SourceSnapshot &operator=(const SourceSnapshot &) = delete;
    void end()
    {
        m_open = false;
        execSql(m_db, QStringLiteral("COMMIT"));
    }

private:
    QSqlDatabase m_db;
    bool m_open = true;
};

bool serverHasTables(const QSqlDatabase &db)
{
    return SqlQuery(db, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()"))
               .scalar()
               .toInt() > 0;
}

// Everything a server database's schema holds (tables, views, routines), inside the caller's
// transaction.
void dropEverything(const QSqlDatabase &db)
{
    QStringList views;
    {
        SqlQuery query(db, QStringLiteral("SELECT table_name FROM information_schema.views "
                                          "WHERE table_schema = current_schema()"));
        query.exec();
        while (query.next())
            views.append(query.value(0).toString());
    }
    for (const QString &view : views)
        execSql(db, QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(quoted(view)));
    for (const QString &table : tablesInCreationOrder(db))
        execSql(db, QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(quoted(table)));
    // Every function and procedure of the schema, the system's own and any other: the database
    // that takes their place brings only what the system makes. Their names as the server
    // itself writes them (regprocedure: quoted, with the argument types).
    QStringList routines;
    {
        SqlQuery query(db,
                       QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n "
                                      "ON n.oid = p.pronamespace WHERE n.nspname = current_schema() "
                                      "AND p.prokind IN ('f', 'p')"));
        query.exec();
        while (query.next())
            routines.append(query.value(0).toString());
    }
    for (const QString &routine : routines)
        execSql(db, QStringLiteral("DROP ROUTINE IF EXISTS %1 CASCADE").arg(routine));
}

QList<TableFigures> copyToServer(const QSqlDatabase &source, const QSqlDatabase &target, bool replace,
                                 Interaction &progress)
{
    QList<TableFigures> expected;
    try {
        SourceSnapshot snapshot(source);
        Transaction transaction(target);
        if (replace)
            dropEverything(target);
        createEmptySchema(target);
        fillFromSource(source, target, progress);
        expected = databaseFigures(source);
        checkFigures(expected, databaseFigures(target));
        transaction.commit();
        snapshot.end();
    } catch (const CopyError &) {
        throw;
    } catch (const KelmError &error) {
        throw CopyError(
            QStringLiteral("Não foi possível copiar o banco de dados: %1 Nada foi gravado no destino.")
                .arg(error.message()));
    }
    return expected;
}

} // namespace

QList<TableFigures> databaseFigures(const QSqlDatabase &db)
{
    QList<TableFigures> all;
    for (const QString &table : tablesInCreationOrder(db))
        all.append(figuresOf(db, table));
    std::sort(all.begin(), all.end(),
              [](const TableFigures &a, const TableFigures &b) { return a.table < b.table; });
    return all;
}

QList<TableFigures> copyDatabaseToFile(const QSqlDatabase &source, const QString &target,
                                       Interaction &progress)
{
    refuseUnlessEmpty(target);
    const QString building = target + QStringLiteral(".copiando");
    QFile::remove(building);
    {
        QFile empty(building);
        if (!empty.open(QIODevice::WriteOnly) ||
            !empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw CopyError(QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(native(building)));
    }

    QList<TableFigures> expected;
    try {
        FileConnection copy(building);
        installSqliteFunctions(copy.db());
        // A server's rows go into the current schema; a file's schema is copied as it stands.
        if (onServer(source))
            createEmptySchema(copy.db());
        SourceSnapshot snapshot(source);
        if (onServer(source)) {
            Transaction transaction(copy.db());
            fillFromSource(source, copy.db(), progress);
            transaction.commit();
        } else {
            copyInto(source, copy.db(), progress);
        }
        expected = databaseFigures(source);
        snapshot.end();
        const QList<TableFigures> copied = databaseFigures(copy.db());
        checkFigures(expected, copied);
    } catch (const CopyError &) {
        QFile::remove(building);
        throw;
    } catch (const KelmError &error) {
        QFile::remove(building);
        throw CopyError(
            QStringLiteral("Não foi possível copiar o banco de dados: %1 Nada foi gravado no destino.")
                .arg(error.message()));
    }
    // Shared like every database of the system (see Database::open).
    try {
        FileConnection copy(building);
        execSql(copy.db(), QStringLiteral("PRAGMA journal_mode = WAL"));
    } catch (const KelmError &error) {
        QFile::remove(building);
        throw CopyError(error.message());
    }
    QFile::remove(target); // empty, as checked above
    if (!QFile::rename(building, target)) {
        QFile::remove(building);
        throw CopyError(QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(native(target)));
    }
    return expected;
}

QList<TableFigures> copyDatabase(const QSqlDatabase &source, const DatabaseLocation &target,
                                 Interaction &progress)
{
    if (!target.isServer())
        return copyDatabaseToFile(source, target.file, progress);
    std::unique_ptr<Database> server;
    try {
        server = Database::connectOnly(target);
    } catch (const KelmError &error) {
        throw CopyError(error.message() + QStringLiteral(" Nada foi copiado."));
    }
    const QSqlDatabase db = server->connection();
    if (serverHasTables(db))
        throw CopyError(QStringLiteral("O destino %1 já contém dados. A cópia só é feita para um banco de "
                                       "dados vazio; nada foi alterado.")
                            .arg(target.description()));
    return copyToServer(source, db, false, progress);
}

QList<TableFigures> replaceServerDatabase(const QSqlDatabase &source, const QSqlDatabase &target,
                                          Interaction &progress)
{
    return copyToServer(source, target, true, progress);
}

} // namespace kelm
