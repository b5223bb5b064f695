// A connection to the server that the server ends (pg_terminate_backend, as an administrator or
// a restart does): the next statement says so in Portuguese, nothing of a transaction cut short
// is kept, and the action after that works on a new connection.
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "testdatabase.h"

#include <QTest>

using namespace kelm;

namespace
{

const QString Lost =
    QStringLiteral("A conexão com o servidor do banco de dados %1 foi perdida. A operação não foi "
                   "concluída e nada dela foi gravado; tente novamente (a conexão é refeita).");

QString backendOf(const QSqlDatabase &db)
{
    return SqlQuery(db, QStringLiteral("SELECT pg_backend_pid()")).scalar().toString();
}

// Ends the session from another connection, as the server's administrator would.
void terminate(const test::PgTestDatabase &server, const QString &pid)
{
    QCOMPARE(server.queryColumn(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toInt())),
             QStringList{QStringLiteral("true")});
}

QString pagadores(const test::PgTestDatabase &server)
{
    return server
        .queryColumn(QStringLiteral("SELECT string_agg(ident_pagador, ',' ORDER BY ident_pagador) "
                                    "FROM tbl_pagador"))
        .value(0);
}

} // namespace

class TestPostgresConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void droppedBetweenTwoActions();
    void droppedInsideATransaction();
};

void TestPostgresConnection::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server: run through scripts/test, or source "
              "scripts/pg-test-server.sh and call kelm_pg_start first");
}

void TestPostgresConnection::droppedBetweenTwoActions()
{
    const test::PgTestDatabase server;
    auto database = Database::create(server.location());
    const QSqlDatabase db = database->connection();
    const QString where = QStringLiteral("%1/%2").arg(server.location().host, server.location().name);
    execSql(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('ANTES')"));
    const QString first = backendOf(db);
    terminate(server, first);

    try {
        SqlQuery(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('PERDIDO')")).exec();
        QFAIL("the statement on the ended connection succeeded");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), Lost.arg(where));
    }
    QCOMPARE(pagadores(server), QStringLiteral("ANTES"));

    // The next action connects again, with the session's settings.
    Transaction transaction(db);
    SqlQuery(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('DEPOIS')")).exec();
    transaction.commit();
    QVERIFY(backendOf(db) != first);
    QCOMPARE(pagadores(server), QStringLiteral("ANTES,DEPOIS"));
    QVERIFY(database->now().isValid());
}

void TestPostgresConnection::droppedInsideATransaction()
{
    const test::PgTestDatabase server;
    auto database = Database::create(server.location());
    const QSqlDatabase db = database->connection();
    const QString where = QStringLiteral("%1/%2").arg(server.location().host, server.location().name);
    try {
        Transaction transaction(db);
        SqlQuery(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('PRIMEIRO')")).exec();
        terminate(server, backendOf(db));
        QString message;
        try {
            SqlQuery(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('SEGUNDO')")).exec();
        } catch (const DbError &error) {
            message = error.message();
        }
        QCOMPARE(message, Lost.arg(where));
        // Still inside the transaction the loss cut short: no new connection writes half of it.
        SqlQuery(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('TERCEIRO')")).exec();
        transaction.commit();
        QFAIL("a statement ran on after the transaction was lost");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), Lost.arg(where));
    }
    QCOMPARE(pagadores(server), QString());

    Transaction again(db);
    SqlQuery(db, QStringLiteral("INSERT INTO tbl_pagador (ident_pagador) VALUES ('NOVO')")).exec();
    again.commit();
    QCOMPARE(pagadores(server), QStringLiteral("NOVO"));
}

QTEST_GUILESS_MAIN(TestPostgresConnection)
#include "tst_postgresconnection.moc"
