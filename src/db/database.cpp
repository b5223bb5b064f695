#include "db/database.h"

#include "db/dberror.h"
#include "db/integrity.h"
#include "db/reportviews.h"
#include "db/schema.h"
#include "db/sqldialect.h"
#include "db/sqlitecursor.h"
#include "db/sqlitefailure.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimeZone>
#include <atomic>
#include <sqlite3.h>

namespace kelm
{

namespace
{

std::atomic<int> busyTimeoutMs = 15000;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kelm-%1").arg(counter.fetchAndAddRelaxed(1));
}

int nativeCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

// A file that cannot be read says why: locked by another program or without permission is
// not damage, and must not invite a restore. Only damage raises NotKelmDatabase.
[[noreturn]] void throwUnreadable(const QSqlError &error, const QString &file)
{
    const int code = nativeCode(error);
    logSqliteDetail(code, error.databaseText(), file);
    switch (classifySqliteCode(code)) {
    case SqliteFailure::Locked:
    case SqliteFailure::NoPermission:
    case SqliteFailure::DiskFull:
    case SqliteFailure::DiskError:
        throw DbError(sqliteFailureMessage(code, file));
    default:
        throw NotKelmDatabase(
            QStringLiteral("O arquivo \"%1\" não é um banco de dados do KELM ou está danificado.")
                .arg(QDir::toNativeSeparators(file)));
    }
}

// Reads the header and the schema without writing anything: a file that fails here is left
// untouched. Cheap at any size; the reading of every page runs before a backup, after a
// migration and on demand (verifyDatabaseIntegrity).
void checkIsKelmDatabase(const QSqlDatabase &db, const QString &file)
{
    if (sqliteFileIsCutShort(file)) {
        logSqliteDetail(SQLITE_CORRUPT, QStringLiteral("file shorter than its header's page count"), file);
        throw NotKelmDatabase(sqliteFailureMessage(SQLITE_CORRUPT, file));
    }
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        throwUnreadable(tables.lastError(), file);
    QSet<QString> present;
    while (tables.next())
        present.insert(tables.value(0).toString().toLower());

    QStringList missing;
    for (const QString &name : baseTableNames()) {
        if (!present.contains(name.toLower()))
            missing.append(name);
    }
    if (!missing.isEmpty())
        throw NotKelmDatabase(
            QStringLiteral("O arquivo \"%1\" não é um banco de dados do KELM (faltam as tabelas: %2).")
                .arg(QDir::toNativeSeparators(file), missing.join(QStringLiteral(", "))));
}

// The database holds the users' passwords in a reversible form: the file and the WAL files
// beside it are for their owner only, also when an older release left them readable.
void restrictToOwner(const QString &file)
{
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &path : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        const QFileInfo info(path);
        if (info.exists() && (info.permissions() & others))
            QFile::setPermissions(path, info.permissions() & ~others);
    }
}

void removeConnection(const QString &name)
{
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

Database::Database(DatabaseLocation location)
    : m_location(std::move(location))
    , m_connectionName(nextConnectionName())
{
}

Database::~Database()
{
    removeConnection(m_connectionName);
}

void Database::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs = milliseconds;
}

int Database::busyTimeout()
{
    return busyTimeoutMs;
}

QString Database::pathInDataFolder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("database/kelm.db"));
}

void Database::connect()
{
    if (m_location.isServer()) {
        connectServer();
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_location.file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs.load()));
    if (!db.open()) {
        const QString message = describeSqlError(db.lastError(), db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw DbError(message);
    }
}

std::unique_ptr<Database> Database::open(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("O arquivo do banco de dados \"%1\" não foi encontrado.")
                          .arg(QDir::toNativeSeparators(file)));
    // Before SQLite opens it: the "-wal" and "-shm" it creates take the file's permissions.
    restrictToOwner(file);
    std::unique_ptr<Database> database(new Database(DatabaseLocation::sqliteFile(file)));
    database->connect();
    QSqlDatabase db = database->connection();
    // SQLite refuses to replace a function while a statement is open: install first.
    installSqliteFunctions(db);
    checkIsKelmDatabase(db, file);
    // Said at once rather than at the first write (a log-in's event).
    if (sqlite3_db_readonly(sqliteHandle(db), "main") == 1)
        throw DbError(sqliteFailureMessage(SQLITE_READONLY, file));

    QSqlQuery journal(db);
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        throwUnreadable(journal.lastError(), file);
    if (!journal.next() || journal.value(0).toString().toLower() != QStringLiteral("wal"))
        throw DbError(
            QStringLiteral("Erro no banco de dados: não foi possível abrir \"%1\" em modo compartilhado.")
                .arg(QDir::toNativeSeparators(file)));
    execSql(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    execSql(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    return database;
}

std::unique_ptr<Database> Database::create(const QString &file)
{
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("Já existe um banco de dados em \"%1\"; ele não será substituído.")
                          .arg(QDir::toNativeSeparators(file)));
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(QStringLiteral("Não foi possível criar a pasta \"%1\".")
                          .arg(QDir::toNativeSeparators(info.absolutePath())));

    // Built under a temporary name and renamed at the end, so an interrupted creation
    // never leaves a half-made database where the application looks for one.
    const QString building = file + QStringLiteral(".novo");
    QFile::remove(building);
    {
        QFile empty(building);
        // Passwords are stored in a reversible form: only the owner may read the file.
        if (!empty.open(QIODevice::WriteOnly) ||
            !empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DbError(QStringLiteral("Não foi possível criar o arquivo \"%1\".")
                              .arg(QDir::toNativeSeparators(building)));
    }
    try {
        Database fresh(DatabaseLocation::sqliteFile(building));
        fresh.connect();
        const QSqlDatabase db = fresh.connection();
        installSqliteFunctions(db);
        {
            Transaction tx(db);
            createBaseSchema(db);
            tx.commit();
        }
        upgradeDatabase(db);
        {
            Transaction tx(db);
            writeSeedRows(db);
            tx.commit();
        }
        writeIrExemptionRules(db);
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    if (!QFile::rename(building, file)) {
        QFile::remove(building);
        throw DbError(
            QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(QDir::toNativeSeparators(file)));
    }
    return open(file);
}

std::unique_ptr<Database> Database::openOrCreate(const QString &file, bool *created)
{
    const bool isNew = !QFileInfo::exists(file);
    if (created)
        *created = isNew;
    return isNew ? create(file) : open(file);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QDateTime Database::now() const
{
    if (m_pinnedNow)
        return *m_pinnedNow;
    const QString text = SqlDialect(connection()).nowText();
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void Database::close()
{
    removeConnection(m_connectionName);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && connection().isOpen();
}

void Database::reopen()
{
    if (QSqlDatabase::contains(m_connectionName))
        return;
    connect();
    if (isServer())
        return;
    const QSqlDatabase db = connection();
    installSqliteFunctions(db);
    execSql(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    execSql(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
}

namespace
{

// Reads the server's table list without writing anything.
void checkIsKelmServerDatabase(const QSqlDatabase &db, const DatabaseLocation &location)
{
    // The catalogue itself: information_schema's view of it costs several times as much on a
    // fresh connection, and this runs at every start.
    QSqlQuery tables(db);
    if (!tables.exec(
            QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                           "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'f')")))
        throw DbError(postgresFailureMessage(tables.lastError(), db));
    QSet<QString> present;
    while (tables.next())
        present.insert(tables.value(0).toString().toLower());
    if (present.isEmpty())
        throw NotKelmDatabase(QStringLiteral("O banco de dados %1 está vazio. Crie as tabelas do KELM com "
                                             "\"kelm-cli --database %2 init\".")
                                  .arg(location.description(), location.url()));
    QStringList missing;
    for (const QString &name : baseTableNames()) {
        if (!present.contains(name.toLower()))
            missing.append(name);
    }
    if (!missing.isEmpty())
        throw NotKelmDatabase(
            QStringLiteral("O banco de dados %1 não é um banco de dados do KELM (faltam as tabelas: %2).")
                .arg(location.description(), missing.join(QStringLiteral(", "))));
}

bool hasTables(const QSqlDatabase &db)
{
    return SqlQuery(db, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()"))
               .scalar()
               .toInt() > 0;
}

} // namespace

void Database::connectServer()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw DbError(
            QStringLiteral("Erro no banco de dados: o suporte a PostgreSQL (pacote libqt6sql6-psql) "
                           "não está instalado."));
    }
    db.setHostName(m_location.host);
    db.setPort(m_location.port);
    db.setDatabaseName(m_location.name);
    db.setUserName(m_location.user);
    // Empty: libpq looks in PGPASSWORD and the password file.
    if (!m_location.password.isEmpty())
        db.setPassword(m_location.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=15;application_name=kelm"));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        const QString detail = error.databaseText() + u' ' + error.driverText();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        const QString where = m_location.description();
        if (detail.contains(QStringLiteral("no password supplied")))
            throw PasswordRequired(
                QStringLiteral("O servidor %1 pede a senha do usuário \"%2\".").arg(where, m_location.user));
        if (detail.contains(QStringLiteral("password authentication failed")))
            throw PasswordRequired(QStringLiteral("O servidor %1 recusou a senha do usuário \"%2\".")
                                       .arg(where, m_location.user));
        if (detail.contains(QStringLiteral("does not exist")) && detail.contains(QStringLiteral("database")))
            throw DbError(QStringLiteral("O banco de dados \"%1\" não existe no servidor %2:%3. Ele é criado "
                                         "pelo administrador do servidor (createdb).")
                              .arg(m_location.name, m_location.host)
                              .arg(m_location.port));
        logSqliteDetail(-1, detail, where);
        throw DbError(QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                          .arg(where, error.databaseText().trimmed().isEmpty()
                                          ? error.text().trimmed()
                                          : error.databaseText().trimmed()));
    }
    prepareServerSession(db);
}

std::unique_ptr<Database> Database::openServer(const DatabaseLocation &location)
{
    std::unique_ptr<Database> database(new Database(location));
    database->connect();
    checkIsKelmServerDatabase(database->connection(), location);
    return database;
}

std::unique_ptr<Database> Database::createServer(const DatabaseLocation &location)
{
    std::unique_ptr<Database> database(new Database(location));
    database->connect();
    const QSqlDatabase db = database->connection();
    if (hasTables(db))
        throw DbError(QStringLiteral("O banco de dados %1 já tem tabelas; ele não será substituído.")
                          .arg(location.description()));
    // DDL is transactional on PostgreSQL: a failure leaves the database empty as it was.
    Transaction tx(db);
    createPostgresSupport(db);
    createBaseSchema(db);
    upgradeDatabase(db);
    writeSeedRows(db);
    createReportViews(db);
    tx.commit();
    writeIrExemptionRules(db);
    return database;
}

std::unique_ptr<Database> Database::open(const DatabaseLocation &location)
{
    return location.isServer() ? openServer(location) : open(location.file);
}

std::unique_ptr<Database> Database::create(const DatabaseLocation &location)
{
    return location.isServer() ? createServer(location) : create(location.file);
}

std::unique_ptr<Database> Database::connectOnly(const DatabaseLocation &location)
{
    std::unique_ptr<Database> database(new Database(location));
    database->connect();
    if (!location.isServer())
        installSqliteFunctions(database->connection());
    return database;
}

std::unique_ptr<Database> Database::openOrCreate(const DatabaseLocation &location, bool *created)
{
    if (!location.isServer())
        return openOrCreate(location.file, created);
    std::unique_ptr<Database> probe(new Database(location));
    probe->connect();
    const bool isNew = !hasTables(probe->connection());
    probe.reset();
    if (created)
        *created = isNew;
    return isNew ? createServer(location) : openServer(location);
}

} // namespace kelm
