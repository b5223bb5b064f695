#include "backup/databasecopy.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QUuid>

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
};

QList<Column> columnsOf(const QSqlDatabase &db, const QString &table)
{
    SqlQuery query(db, QStringLiteral("SELECT name, type FROM pragma_table_info(:pTabela)"));
    query.bind(QStringLiteral("pTabela"), table).exec();
    QList<Column> columns;
    while (query.next()) {
        const QString type = query.value(1).toString().toUpper();
        const bool number = type.contains(QStringLiteral("INT")) || type.contains(QStringLiteral("REAL")) ||
                            type.contains(QStringLiteral("NUM")) || type.contains(QStringLiteral("DOUB")) ||
                            type.contains(QStringLiteral("FLOA")) || type.contains(QStringLiteral("DEC")) ||
                            type.contains(QStringLiteral("BOOL")) || type.contains(QStringLiteral("CURR"));
        columns.append({query.value(0).toString(), number});
    }
    return columns;
}

TableFigures figuresOf(const QSqlDatabase &db, const QString &table)
{
    const QList<Column> columns = columnsOf(db, table);
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const Column &column : columns) {
        // A number column's sum; the total length of any other (text, dates, the password form).
        parts.append(column.number ? QStringLiteral("SUM(%1)").arg(quoted(column.name))
                                   : QStringLiteral("SUM(LENGTH(%1))").arg(quoted(column.name)));
    }
    SqlQuery query(db, QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + quoted(table));
    query.exec();
    TableFigures figures{table, 0, {}};
    if (!query.next())
        return figures;
    figures.rows = query.value(0).toLongLong();
    QStringList sums;
    for (int i = 1; i < parts.size(); ++i) {
        const QVariant value = query.value(i);
        sums.append(value.isNull()                        ? QStringLiteral("-")
                    : value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                          : value.toString());
    }
    figures.sums = sums.join(u';');
    return figures;
}

// A plain SQLite connection of its own, removed on every way out.
class FileConnection
{
public:
    explicit FileConnection(const QString &file)
        : m_name(QStringLiteral("kelm-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            throw CopyError(QStringLiteral("Não foi possível abrir \"%1\" (%2).")
                                .arg(native(file), describeSqlError(db.lastError(), db)));
    }
    ~FileConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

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

} // namespace

QList<TableFigures> databaseFigures(const QSqlDatabase &db)
{
    QList<TableFigures> all;
    for (const SchemaObject &object : schemaOf(db)) {
        if (object.type == u"table")
            all.append(figuresOf(db, object.name));
    }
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
        // One snapshot of the source for the rows and for the figures they are checked against.
        execSql(source, QStringLiteral("BEGIN"));
        try {
            copyInto(source, copy.db(), progress);
            expected = databaseFigures(source);
            execSql(source, QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(source).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        const QList<TableFigures> copied = databaseFigures(copy.db());
        if (copied != expected) {
            QString table;
            for (qsizetype i = 0; i < expected.size() && table.isEmpty(); ++i) {
                if (i >= copied.size() || copied.at(i) != expected.at(i))
                    table = expected.at(i).table;
            }
            throw CopyError(
                QStringLiteral("A cópia da tabela %1 não confere com o original; nada foi gravado.")
                    .arg(table.isEmpty() ? QStringLiteral("(lista de tabelas)") : table));
        }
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

} // namespace kelm
