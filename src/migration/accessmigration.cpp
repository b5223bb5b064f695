#include "migration/accessmigration.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "db/knownschema.h"
#include "db/schema.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "migration/accesserror.h"
#include "migration/accessfile.h"
#include "migration/valueconversion.h"
#include "util/money.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

namespace kelm
{

namespace
{

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One table of the old file and where each of its columns goes.
struct TablePlan {
    const KnownTable *known = nullptr;
    QString oldName;
    QList<int> sources;                 // column index in the old file
    QList<const KnownColumn *> targets; // the same column in the system's table
    QStringList ignoredColumns;
};

class BuildConnection
{
public:
    explicit BuildConnection(const QString &file)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("kelm-migration-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            throw DbError(describeSqlError(db.lastError(), db));
    }
    ~BuildConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    BuildConnection(const BuildConnection &) = delete;
    BuildConnection &operator=(const BuildConnection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

QList<TablePlan> planTables(const AccessFile &access, MigrationReport &report)
{
    QList<TablePlan> plans;
    for (const QString &oldName : access.tableNames()) {
        const KnownTable *known = knownTable(oldName);
        if (!known) {
            report.ignoredTables.append(oldName);
            continue;
        }
        TablePlan plan;
        plan.known = known;
        plan.oldName = oldName;
        const QList<JetColumn> columns = access.columns(oldName);
        for (int i = 0; i < columns.size(); ++i) {
            const KnownColumn *target = known->column(columns.at(i).name);
            if (!target || plan.targets.contains(target)) {
                plan.ignoredColumns.append(columns.at(i).name);
                continue;
            }
            plan.sources.append(i);
            plan.targets.append(target);
        }
        plans.append(plan);
    }
    // Without these the file is some other Access database: carrying it would give an empty
    // system nobody can log into.
    QStringList absent;
    for (const QString &required : {QStringLiteral("tbl_usuario"), QStringLiteral("tbl_cadpessoal"),
                                    QStringLiteral("tbl_folha"), QStringLiteral("tbl_itemfolha")}) {
        const bool present = std::any_of(plans.cbegin(), plans.cend(),
                                         [&](const TablePlan &plan) { return plan.known->name == required; });
        if (!present)
            absent.append(required);
    }
    if (!absent.isEmpty())
        throw AccessFileError(QStringLiteral("O arquivo \"%1\" não é um banco de dados do sistema anterior "
                                             "(faltam as tabelas: %2). Nada foi criado.")
                                  .arg(shown(access.path()), absent.join(QStringLiteral(", "))));

    // Written in the system's order: a table before those that refer to it.
    QList<TablePlan> ordered;
    for (const KnownTable &table : knownSchema()) {
        bool found = false;
        for (const TablePlan &plan : std::as_const(plans)) {
            if (plan.known == &table) {
                ordered.append(plan);
                found = true;
                break;
            }
        }
        if (!found)
            report.missingTables.append(table.name);
    }
    return ordered;
}

// The old file's shape in the new file: its tables with the columns it has. Names and
// types come from the system's own statements, never from the old file.
void createShape(const QSqlDatabase &db, const QList<TablePlan> &plans)
{
    createBaseSchema(db);
    for (const TablePlan &plan : plans)
        addShapeTable(db, {plan.known, plan.targets});
}

QString keyText(const TablePlan &plan, const QVariantList &values)
{
    QStringList parts;
    for (int i = 0; i < plan.targets.size(); ++i)
        if (plan.targets.at(i)->key)
            parts.append(QStringLiteral("%1 = %2").arg(plan.targets.at(i)->name,
                                                       values.at(i).isNull() ? QStringLiteral("vazio")
                                                                             : values.at(i).toString()));
    for (int i = 0; parts.isEmpty() && i < qMin<qsizetype>(2, plan.targets.size()); ++i)
        parts.append(QStringLiteral("%1 = %2").arg(plan.targets.at(i)->name, values.at(i).toString()));
    return parts.join(QStringLiteral(", "));
}

qint64 countWhere(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                  const QVariantList &values)
{
    QStringList conditions;
    for (const QString &column : columns)
        conditions.append(QStringLiteral("%1 = ?").arg(column));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                      .arg(table, conditions.join(QStringLiteral(" AND "))));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Why the database refused a row: the checks the constraints make, said in words.
QString explainRefusal(const QSqlDatabase &db, const TablePlan &plan, const QVariantList &values,
                       const QSqlError &error)
{
    for (const KnownForeignKey &fk : plan.known->foreignKeys) {
        for (int i = 0; i < plan.targets.size(); ++i) {
            if (plan.targets.at(i)->name != fk.column || values.at(i).isNull())
                continue;
            if (countWhere(db, fk.parentTable, {fk.parentColumn}, {values.at(i)}) == 0) {
                if (fk.parentTable == QStringLiteral("tbl_cadpessoal"))
                    return QStringLiteral("a pessoa de CPF %1 não existe no cadastro de pessoal")
                        .arg(values.at(i).toString());
                if (fk.parentTable == QStringLiteral("tbl_folha"))
                    return QStringLiteral("a folha %1 não existe").arg(values.at(i).toString());
                return QStringLiteral("%1 = %2 não existe em %3")
                    .arg(fk.column, values.at(i).toString(), fk.parentTable);
            }
        }
    }
    QStringList keyColumns;
    QVariantList keyValues;
    for (int i = 0; i < plan.targets.size(); ++i) {
        if (plan.targets.at(i)->key) {
            keyColumns.append(plan.targets.at(i)->name);
            keyValues.append(values.at(i));
        }
    }
    if (!keyColumns.isEmpty() && countWhere(db, plan.known->name, keyColumns, keyValues) > 0)
        return QStringLiteral("chave repetida: outra linha já tem %1").arg(keyText(plan, values));
    return describeSqlError(error, db);
}

// A value as the old file holds it, for the refused rows kept whole: numbers and currency
// exact, dates to the second; a null value stays a null QString.
QString oldText(const JetValue &value)
{
    if (value.isNull)
        return {};
    switch (value.type) {
    case JetType::YesNo:
    case JetType::Byte:
    case JetType::Short:
    case JetType::Long:
        return QString::number(value.integer);
    case JetType::Currency:
        // Ten-thousandths, with the decimal comma a Brazilian spreadsheet reads.
        return Money::fromRaw(value.integer).toPlainString(4);
    case JetType::Single:
    case JetType::Double:
        return QString::number(value.real, 'g', QLocale::FloatingPointShortest);
    case JetType::DateTime:
        return value.dateTime.toStorageText();
    default:
        return value.text.isNull() ? QStringLiteral("") : value.text;
    }
}

void copyTable(const QSqlDatabase &db, const AccessFile &access, const TablePlan &plan, MigratedTable &result,
               MigrationReport &report, Interaction &ui)
{
    QStringList names;
    QStringList marks;
    for (const KnownColumn *column : plan.targets) {
        names.append(column->name);
        marks.append(QStringLiteral("?"));
    }
    auto reader = access.readTable(plan.oldName);
    ui.progressBegin(QStringLiteral("Trazendo %1").arg(plan.known->name),
                     static_cast<int>(qMin<qint64>(reader->expectedRows(), INT_MAX)));
    if (plan.targets.isEmpty()) {
        // Nothing of the row is known: every row is reported, none written.
        QList<JetValue> row;
        while (reader->next(row))
            ++result.rowsRead;
        ui.progressEnd();
        return;
    }
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(plan.known->name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throw DbError(describeSqlError(insert.lastError(), db));

    QList<JetValue> row;
    QVariantList values(plan.targets.size());
    while (reader->next(row)) {
        ++result.rowsRead;
        QString problem;
        for (int i = 0; i < plan.targets.size(); ++i) {
            const KnownColumn &target = *plan.targets.at(i);
            ConvertedValue converted = convertJetValue(row.at(plan.sources.at(i)), target);
            if (!converted.problem.isEmpty() && problem.isEmpty())
                problem = QStringLiteral("coluna %1: %2").arg(target.name, converted.problem);
            if (problem.isEmpty() && target.notNull && !converted.value.isValid())
                problem = QStringLiteral("a coluna %1 está vazia").arg(target.name);
            values[i] = converted.value;
        }
        if (problem.isEmpty()) {
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values.at(i));
            if (insert.exec())
                ++result.rowsWritten;
            else
                problem = explainRefusal(db, plan, values, insert.lastError());
        }
        if (!problem.isEmpty()) {
            RefusedRow refused{plan.known->name, result.rowsRead, keyText(plan, values), problem, {}, {}};
            for (int i = 0; i < reader->columns().size() && i < row.size(); ++i) {
                refused.columns.append(reader->columns().at(i).name);
                refused.values.append(oldText(row.at(i)));
            }
            report.refusedRows.append(std::move(refused));
        }
        if (result.rowsRead % 1000 == 0)
            ui.progressStep(static_cast<int>(qMin<qint64>(result.rowsRead, INT_MAX)));
    }
    ui.progressStep(static_cast<int>(qMin<qint64>(result.rowsRead, INT_MAX)));
    ui.progressEnd();
}

void checkBuilt(const QSqlDatabase &db, const MigrationReport &report, const QString &file)
{
    for (const MigratedTable &table : report.tables) {
        SqlQuery count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name));
        if (count.scalar().toLongLong() != table.rowsWritten)
            throw DbError(
                QStringLiteral("A conferência da migração falhou: a tabela %1 tem %2 linhas, %3 foram "
                               "gravadas. Nada foi criado.")
                    .arg(table.name)
                    .arg(count.scalar().toLongLong())
                    .arg(table.rowsWritten));
    }
    SqlQuery integrity(db, QStringLiteral("PRAGMA integrity_check"));
    if (integrity.scalar().toString() != QStringLiteral("ok"))
        throw DbError(
            QStringLiteral("A conferência do banco \"%1\" falhou. Nada foi criado.").arg(shown(file)));
    SqlQuery keys(db, QStringLiteral("PRAGMA foreign_key_check"));
    keys.exec();
    if (keys.next())
        throw DbError(QStringLiteral("A conferência das ligações entre tabelas falhou (%1). Nada foi criado.")
                          .arg(keys.value(0).toString()));
}

// The migration in the new database's own history: its summary and every refused row whole.
void recordInHistory(const QSqlDatabase &db, const MigrationReport &report)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Transaction transaction(db);
    for (const QString &event : report.historyEvents())
        SqlQuery(db, QStringLiteral("INSERT INTO tbl_audit (data_evento, id_evento, usuario_evento) "
                                    "VALUES (:d, :e, :u)"))
            .bind({{QStringLiteral("d"), now}, {QStringLiteral("e"), event}, {QStringLiteral("u"), MigrationHistoryUser}})
            .exec();
    transaction.commit();
}

} // namespace

QString defaultAccessPassword()
{
    return QStringLiteral("t71qh8");
}

MigrationReport migrateAccessDatabase(const QString &accessFile, const QString &databaseFile,
                                      const QString &password, Interaction &ui)
{
    if (QFileInfo::exists(databaseFile))
        throw DbError(QStringLiteral("Já existe um banco de dados em \"%1\"; ele não será substituído.")
                          .arg(shown(databaseFile)));
    MigrationReport report;
    report.source = accessFile;
    report.target = databaseFile;
    const auto access = AccessFile::open(accessFile, password);
    const QList<TablePlan> plans = planTables(*access, report);

    const QFileInfo info(databaseFile);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(shown(info.absolutePath())));
    const QString building = databaseFile + QStringLiteral(".novo");
    QFile::remove(building);
    {
        QFile empty(building);
        // Passwords are stored in a reversible form: only the owner may read the file.
        if (!empty.open(QIODevice::WriteOnly) ||
            !empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DbError(QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(shown(building)));
    }
    try {
        BuildConnection connection(building);
        const QSqlDatabase db = connection.db();
        installSqliteFunctions(db);
        // The file is renamed into place only once complete, so its own journal may stay
        // in memory; the foreign keys check every row as the database will.
        execSql(db, QStringLiteral("PRAGMA journal_mode = MEMORY"));
        execSql(db, QStringLiteral("PRAGMA synchronous = OFF"));
        execSql(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        {
            Transaction tx(db);
            createShape(db, plans);
            for (const TablePlan &plan : plans) {
                MigratedTable table;
                table.name = plan.known->name;
                table.oldName = plan.oldName;
                table.ignoredColumns = plan.ignoredColumns;
                copyTable(db, *access, plan, table, report, ui);
                report.tables.append(table);
            }
            checkBuilt(db, report, databaseFile);
            tx.commit();
        }
        report.upgradeChanges = upgradeDatabase(db);
        recordInHistory(db, report);
        checkBuilt(db, MigrationReport{}, databaseFile);
        execSql(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
        // Beside the database, before it takes its name: all or nothing, as the database.
        if (!report.refusedRows.isEmpty()) {
            report.refusedRowsFile = info.dir().filePath(QStringLiteral("migracao-linhas-recusadas.csv"));
            if (!writeOwnerOnlyFile(report.refusedRowsFile, report.refusedRowsCsv()))
                throw DbError(QStringLiteral("Não foi possível gravar as linhas recusadas em \"%1\"; nada foi criado.")
                                  .arg(shown(report.refusedRowsFile)));
        }
    } catch (...) {
        QFile::remove(building);
        if (!report.refusedRowsFile.isEmpty())
            QFile::remove(report.refusedRowsFile);
        throw;
    }
    if (!QFile::rename(building, databaseFile)) {
        QFile::remove(building);
        if (!report.refusedRowsFile.isEmpty())
            QFile::remove(report.refusedRowsFile);
        throw DbError(QStringLiteral("Não foi possível criar o arquivo \"%1\"; nada foi alterado.")
                          .arg(shown(databaseFile)));
    }
    return report;
}

} // namespace kelm
