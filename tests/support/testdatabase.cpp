#include "testdatabase.h"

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

} // namespace

bool testingOnPostgres()
{
    return env("KELM_TEST_DATABASE").compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0;
}

PgTestDatabase::PgTestDatabase()
{
    m_location.engine = DatabaseLocation::Engine::Postgresql;
    m_location.host = env("KELM_TEST_PG_HOST");
    m_location.port = env("KELM_TEST_PG_PORT").toInt();
    m_location.user = env("KELM_TEST_PG_USER");
    m_location.name = QStringLiteral("kelm_t_") + QUuid::createUuid().toString(QUuid::Id128);
    withServer(env("KELM_TEST_PG_DATABASE"), [&](QSqlDatabase &db) {
        run(db, QStringLiteral("CREATE DATABASE %1").arg(m_location.name));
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
