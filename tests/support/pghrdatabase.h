#pragma once

// The HR server of the tests: a private database on the PostgreSQL server that
// scripts/pg-test-server.sh starts (KELM_TEST_PG_* variables), holding dbo.vw_servidor_jxn
// over a table with CHAR columns, so values come back blank-padded as from the real view.
// It is reached the way production reaches the HR server: DSN-less through QODBC, the
// psqlODBC driver registered by name in a private odbcinst.ini (ODBCSYSINI).

#include "session/installsettings.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace kelm::test
{

inline const QString pgOdbcDriverName = QStringLiteral("PostgreSQL Unicode");

inline QString pgEnv(const char *name)
{
    return qEnvironmentVariable(name);
}

// Registers psqlODBC for this process and tells why the server cannot be used; empty when
// it can. Must run before the first ODBC connection of the process.
inline QString preparePgOdbc()
{
    if (pgEnv("KELM_TEST_PG_HOST").isEmpty() || pgEnv("KELM_TEST_PG_PORT").isEmpty() ||
        pgEnv("KELM_TEST_PG_USER").isEmpty() || pgEnv("KELM_TEST_PG_DATABASE").isEmpty())
        return QStringLiteral("KELM_TEST_PG_HOST/PORT/USER/DATABASE not set: run through scripts/test, or "
                              "source scripts/pg-test-server.sh and call kelm_pg_start first");
    QString driverFile;
    for (const QString &folder :
         QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs))
        if (QFile::exists(QStringLiteral("/usr/lib/%1/odbc/psqlodbcw.so").arg(folder)))
            driverFile = QStringLiteral("/usr/lib/%1/odbc/psqlodbcw.so").arg(folder);
    if (driverFile.isEmpty())
        return QStringLiteral("psqlODBC (psqlodbcw.so, package odbc-postgresql) is not installed");

    static QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("odbcinst.ini")));
    if (!folder.isValid() || !ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write a private odbcinst.ini");
    // CommLog and Debug off: psqlODBC would otherwise leave log files behind.
    ini.write(QStringLiteral("[%1]\nDescription=psqlODBC for the tests\nDriver=%2\nCommLog=0\nDebug=0\n")
                  .arg(pgOdbcDriverName, driverFile)
                  .toUtf8());
    ini.close();
    QFile odbcIni(folder.filePath(QStringLiteral("odbc.ini")));
    if (!odbcIni.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write a private odbc.ini");
    qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
    qputenv("ODBCINI", QFile::encodeName(odbcIni.fileName()));
    return {};
}

// [rh] settings that reach `database` on the test server.
inline RhSettings pgRhSettings(const QString &database)
{
    RhSettings settings;
    settings.driver = pgOdbcDriverName;
    settings.servidor = pgEnv("KELM_TEST_PG_HOST");
    settings.porta = pgEnv("KELM_TEST_PG_PORT").toInt();
    settings.usuario = pgEnv("KELM_TEST_PG_USER");
    settings.banco = database;
    return settings;
}

// A superuser connection for preparing the server (not read-only, unlike the directory's).
class PgAdminConnection
{
public:
    explicit PgAdminConnection(const QString &database)
        : m_name(QUuid::createUuid().toString())
    {
        const RhSettings settings = pgRhSettings(database);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(
            QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;CommLog=0;Debug=0")
                .arg(settings.driver, settings.servidor, QString::number(settings.porta), settings.banco,
                     settings.usuario));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    ~PgAdminConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    PgAdminConnection(const PgAdminConnection &) = delete;
    PgAdminConnection &operator=(const PgAdminConnection &) = delete;

    void exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
    }

private:
    QString m_name;
};

// One HR database of its own per use, so test programs running in parallel never meet.
class PgHrDatabase
{
public:
    enum class Shape {
        Normal,     // the view over the staff table
        Slow,       // the same view, pausing five seconds for each row it reads
        WithoutView // no dbo.vw_servidor_jxn at all
    };

    explicit PgHrDatabase(Shape shape = Shape::Normal)
        : m_name(QStringLiteral("kelm_rh_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        PgAdminConnection(pgEnv("KELM_TEST_PG_DATABASE"))
            .exec(QStringLiteral("create database %1").arg(m_name));
        m_admin = std::make_unique<PgAdminConnection>(m_name);
        if (shape == Shape::WithoutView)
            return;
        m_admin->exec(QStringLiteral("create schema dbo"));
        m_admin->exec(QStringLiteral("create table dbo.servidor_rh ("
                                     " num_cpf_pessoa char(11) not null,"
                                     " nom_compl_pessoa char(70) not null,"
                                     " num_matr_servidor char(8) not null,"
                                     " cod_bco smallint not null,"
                                     " cod_ag smallint not null,"
                                     " num_conta_pagto_servidor char(11),"
                                     " cod_regime_vincul_servidor smallint not null,"
                                     " num_pis_pasep char(14))"));
        if (shape == Shape::Slow) {
            m_admin->exec(QStringLiteral("create function dbo.pausa() returns boolean language sql volatile "
                                         "as 'select true from pg_sleep(5)'"));
            m_admin->exec(QStringLiteral("create view dbo.vw_servidor_jxn as "
                                         "select * from dbo.servidor_rh where dbo.pausa()"));
        } else {
            m_admin->exec(QStringLiteral("create view dbo.vw_servidor_jxn as select * from dbo.servidor_rh"));
        }
    }

    ~PgHrDatabase()
    {
        m_admin.reset();
        try {
            PgAdminConnection(pgEnv("KELM_TEST_PG_DATABASE"))
                .exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
        } catch (const std::exception &error) {
            qWarning("could not drop the test HR database: %s", error.what());
        }
    }

    PgHrDatabase(const PgHrDatabase &) = delete;
    PgHrDatabase &operator=(const PgHrDatabase &) = delete;

    RhSettings settings() const { return pgRhSettings(m_name); }

    void insertServidor(const QString &cpf, const QString &nome, const QString &matricula, int banco,
                        int agencia, const QVariant &conta, int regime, const QVariant &pisPasep) const
    {
        m_admin->exec(QStringLiteral("insert into dbo.servidor_rh values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {cpf, nome, matricula, banco, agencia, conta, regime, pisPasep});
    }

    // Ends every other session on the database, as a server restart or a dropped link would,
    // and waits until they are gone.
    void dropOtherConnections() const
    {
        m_admin->exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                                     "where datname = current_database() and pid <> pg_backend_pid()"));
    }

private:
    QString m_name;
    std::unique_ptr<PgAdminConnection> m_admin;
};

} // namespace kelm::test
