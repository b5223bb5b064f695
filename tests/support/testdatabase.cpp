#include "testdatabase.h"

#include "db/database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <stdexcept>

namespace kelm::test
{

namespace
{

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Runs `body` on a connection of the owner account to `database`.
template <typename Body> auto withServer(const QString &database, Body &&body)
{
    if (env("KELM_TEST_PG_HOST").isEmpty())
        throw std::runtime_error(
            "KELM_TEST_PG_HOST/PORT/USER/DATABASE not set: source scripts/pg-test-server.sh "
            "and call kelm_pg_start first");
    const QString name = QUuid::createUuid().toString();
    struct Remove {
        QString name;
        ~Remove() { QSqlDatabase::removeDatabase(name); }
    } remove{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(env("KELM_TEST_PG_HOST"));
    db.setPort(env("KELM_TEST_PG_PORT").toInt());
    db.setUserName(env("KELM_TEST_PG_USER"));
    db.setDatabaseName(database);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    auto result = body(db);
    db.close();
    db = QSqlDatabase();
    return result;
}

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error((sql + u' ' + query.lastError().text()).toStdString());
}

QString scalar(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        throw std::runtime_error((sql + u' ' + query.lastError().text()).toStdString());
    return query.value(0).toString();
}

QString uniqueName(const char *prefix)
{
    return QLatin1StringView(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// The template with the schema and seed rows this program's code writes: its name comes from
// the program file and its build time, so a rebuilt program never copies an older schema, and
// a test program running twice (or alongside its twin) uses the one already built.
QString filledTemplate()
{
    static const QString name = [] {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        const QByteArray key = (program.absoluteFilePath() + u'|' +
                                QString::number(program.lastModified().toMSecsSinceEpoch()))
                                   .toUtf8();
        const QString name = QStringLiteral("kelm_tpl_") +
                             QString::fromLatin1(
                                 QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
        withServer(env("KELM_TEST_PG_DATABASE"), [&](QSqlDatabase &db) {
            // One builder at a time; the others wait and then copy what it built.
            run(db, QStringLiteral("SELECT pg_advisory_lock(hashtext('%1'))").arg(name));
            const bool exists =
                scalar(db, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(name))
                    .toInt() > 0;
            if (!exists) {
                // Built under another name and renamed when complete: an interrupted build is
                // never taken for a template.
                const QString building = uniqueName("kelm_build_");
                run(db, QStringLiteral("CREATE DATABASE %1").arg(building));
                DatabaseLocation location;
                location.engine = DatabaseLocation::Engine::Postgresql;
                location.host = env("KELM_TEST_PG_HOST");
                location.port = env("KELM_TEST_PG_PORT").toInt();
                location.user = env("KELM_TEST_PG_USER");
                location.name = building;
                Database::create(location);
                run(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
                run(db, QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE true ALLOW_CONNECTIONS false")
                            .arg(name));
            }
            run(db, QStringLiteral("SELECT pg_advisory_unlock(hashtext('%1'))").arg(name));
            return 0;
        });
        return name;
    }();
    return name;
}

} // namespace

bool testingOnPostgres()
{
    return env("KELM_TEST_DATABASE").compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0;
}

QString dropTableStatement(const QString &table)
{
    return testingOnPostgres() ? QStringLiteral("DROP TABLE %1 CASCADE").arg(table)
                               : QStringLiteral("DROP TABLE %1").arg(table);
}

PgTestDatabase::PgTestDatabase(Contents contents)
{
    m_location.engine = DatabaseLocation::Engine::Postgresql;
    m_location.host = env("KELM_TEST_PG_HOST");
    m_location.port = env("KELM_TEST_PG_PORT").toInt();
    m_location.user = env("KELM_TEST_PG_USER");
    m_location.name = uniqueName("kelm_t_");
    const QString source = contents == Contents::Filled ? filledTemplate() : QStringLiteral("template1");
    withServer(env("KELM_TEST_PG_DATABASE"), [&](QSqlDatabase &db) {
        // A file copy of a small template is much quicker than writing it through the WAL.
        run(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(m_location.name, source));
        return 0;
    });
}

PgTestDatabase::~PgTestDatabase()
{
    try {
        withServer(env("KELM_TEST_PG_DATABASE"), [&](QSqlDatabase &db) {
            run(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_location.name));
            return 0;
        });
    } catch (const std::exception &error) {
        qWarning("could not drop the test database: %s", error.what());
    }
}

QStringList PgTestDatabase::queryColumn(const QString &sql) const
{
    return withServer(m_location.name, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw std::runtime_error((sql + u' ' + query.lastError().text()).toStdString());
        QStringList values;
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    });
}

} // namespace kelm::test
