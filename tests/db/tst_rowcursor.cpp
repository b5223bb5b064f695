// The direct row reader of the file writers, on both engines through the one interface: the
// same rows give the same values from the SQLite file and from a PostgreSQL server (read one
// row at a time there); a failure met after some rows, or a connection the server ends
// halfway, raises DbError with its message instead of passing for the end of the rows.
#include "db/database.h"
#include "db/databaselocation.h"
#include "db/dberror.h"
#include "db/rowcursor.h"
#include "db/sqlquery.h"
#include "testdatabase.h"
#include "util/money.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelm;

namespace
{

const QString Sqlite = QStringLiteral("sqlite");
const QString Server = QStringLiteral("postgresql");

// An empty database on either engine, with one sample table.
class Engine
{
public:
    explicit Engine(const QString &engine)
    {
        if (engine == Server) {
            m_server = std::make_unique<test::PgTestDatabase>();
            m_database = Database::connectOnly(m_server->location());
        } else {
            m_database = Database::connectOnly(
                DatabaseLocation::sqliteFile(m_dir.filePath(QStringLiteral("kelm.db"))));
        }
        // Amounts are whole ten-thousandths on both engines; the server's own types elsewhere.
        execSql(db(), engine == Server
                          ? QStringLiteral("CREATE TABLE amostra (k bigint, nome text, valor bigint, "
                                           "quando timestamp, ativo boolean)")
                          : QStringLiteral("CREATE TABLE amostra (k INTEGER, nome TEXT, valor INTEGER, "
                                           "quando TEXT, ativo INTEGER)"));
        const auto row = [this](int k, const QVariant &nome, const QVariant &valor, const QVariant &quando,
                                const QVariant &ativo) {
            SqlQuery(db(), QStringLiteral("INSERT INTO amostra (k, nome, valor, quando, ativo) "
                                          "VALUES (:k, :nome, :valor, :quando, :ativo)"))
                .bind({{QStringLiteral("k"), k},
                       {QStringLiteral("nome"), nome},
                       {QStringLiteral("valor"), valor},
                       {QStringLiteral("quando"), quando},
                       {QStringLiteral("ativo"), ativo}})
                .exec();
        };
        row(1, QStringLiteral("José da Conceição"), qlonglong(123456789),
            QStringLiteral("2009-01-15 10:20:30"), true);
        row(2, QVariant(), QVariant(), QVariant(), QVariant());
        row(3, QStringLiteral("ÁGUA çãõ ü"), qlonglong(-5), QStringLiteral("1999-12-31 23:59:59"), false);
    }

    QSqlDatabase db() const { return m_database->connection(); }
    const test::PgTestDatabase *server() const { return m_server.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::PgTestDatabase> m_server;
    std::unique_ptr<Database> m_database;
};

bool serverAvailable()
{
    return !qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST");
}

void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << Sqlite;
    QTest::newRow("postgresql") << Server;
}

#define KELM_SKIP_WITHOUT_SERVER(engine)                                                                     \
    do {                                                                                                     \
        if ((engine) == Server && !serverAvailable())                                                        \
            QSKIP("needs the test PostgreSQL server: run through scripts/test, or source "                   \
                  "scripts/pg-test-server.sh and call kelm_pg_start first");                                 \
    } while (false)

} // namespace

class TestRowCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesOfEachKind_data() { addEngines(); }
    void valuesOfEachKind();
    void sumsReadAsTheSameAmount_data() { addEngines(); }
    void sumsReadAsTheSameAmount();
    void parametersByName_data() { addEngines(); }
    void parametersByName();
    void emptyResult_data() { addEngines(); }
    void emptyResult();
    void failureAfterSomeRows_data();
    void failureAfterSomeRows();
    void leftBeforeTheEnd_data() { addEngines(); }
    void leftBeforeTheEnd();
    void connectionEndedHalfway();
};

void TestRowCursor::valuesOfEachKind()
{
    QFETCH(QString, engine);
    KELM_SKIP_WITHOUT_SERVER(engine);
    const Engine database(engine);
    RowCursor rows(database.db(),
                   QStringLiteral("SELECT k, nome, valor, quando, ativo FROM amostra ORDER BY k"));

    QVERIFY(rows.next());
    QCOMPARE(rows.integer(0), qint64(1));
    QCOMPARE(rows.text(1), QStringLiteral("José da Conceição"));
    // The raw bytes are the UTF-8 text.
    QCOMPARE(QByteArray(rows.rawText(1), rows.rawSize(1)), QStringLiteral("José da Conceição").toUtf8());
    QVERIFY(rows.isInteger(2));
    QCOMPARE(rows.integer(2), qint64(123456789));
    QCOMPARE(rows.value(2), QVariant(qlonglong(123456789)));
    QCOMPARE(rows.text(2), QStringLiteral("123456789"));
    QCOMPARE(rows.text(3), QStringLiteral("2009-01-15 10:20:30"));
    QCOMPARE(rows.value(3), QVariant(QStringLiteral("2009-01-15 10:20:30")));
    // A flag reads 1 or 0, whether the engine keeps it as a boolean or a number.
    QCOMPARE(rows.integer(4), qint64(1));
    QCOMPARE(rows.text(4), QStringLiteral("1"));
    QCOMPARE(rows.value(4), QVariant(qlonglong(1)));

    QVERIFY(rows.next());
    for (int column = 1; column <= 4; ++column) {
        QVERIFY(rows.isNull(column));
        QVERIFY(!rows.isInteger(column));
        QVERIFY(rows.text(column).isNull());
        QVERIFY(!rows.rawText(column));
        QCOMPARE(rows.rawSize(column), 0);
        QCOMPARE(rows.integer(column), qint64(0));
        QVERIFY(!rows.value(column).isValid());
    }

    QVERIFY(rows.next());
    QCOMPARE(rows.text(1), QStringLiteral("ÁGUA çãõ ü"));
    QCOMPARE(rows.integer(2), qint64(-5));
    QCOMPARE(rows.text(3), QStringLiteral("1999-12-31 23:59:59"));
    QCOMPARE(rows.integer(4), qint64(0));
    QVERIFY(!rows.next());
    QVERIFY(!rows.next());
}

void TestRowCursor::sumsReadAsTheSameAmount()
{
    QFETCH(QString, engine);
    KELM_SKIP_WITHOUT_SERVER(engine);
    const Engine database(engine);
    // A sum of whole numbers is a whole number on SQLite and an exact numeric on the server;
    // both give the same amount: 123456789 - 5.
    RowCursor rows(database.db(), QStringLiteral("SELECT sum(valor), count(valor) FROM amostra"));
    QVERIFY(rows.next());
    QCOMPARE(Money::fromSql(rows.value(0)), Money::fromRaw(123456784));
    QCOMPARE(rows.integer(0), qint64(123456784));
    QCOMPARE(rows.integer(1), qint64(2));
    QVERIFY(!rows.next());
}

void TestRowCursor::parametersByName()
{
    QFETCH(QString, engine);
    KELM_SKIP_WITHOUT_SERVER(engine);
    const Engine database(engine);
    // A name used twice is one parameter; a colon inside quotes is text.
    RowCursor rows(database.db(), QStringLiteral("SELECT ':naoParametro', k, nome FROM amostra "
                                                 "WHERE (k >= :pMinimo AND nome <> :pNome) OR k = :pMinimo "
                                                 "ORDER BY k"));
    rows.bind(QStringLiteral("pMinimo"), 2).bind(QStringLiteral(":pNome"), QStringLiteral("ÁGUA çãõ ü"));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(0), QStringLiteral(":naoParametro"));
    QCOMPARE(rows.integer(1), qint64(2));
    QVERIFY(!rows.next());

    RowCursor unknown(database.db(), QStringLiteral("SELECT k FROM amostra WHERE k = :pK"));
    QVERIFY_THROWS_EXCEPTION(DbError, unknown.bind(QStringLiteral("pOutro"), 1));
}

void TestRowCursor::emptyResult()
{
    QFETCH(QString, engine);
    KELM_SKIP_WITHOUT_SERVER(engine);
    const Engine database(engine);
    {
        RowCursor rows(database.db(), QStringLiteral("SELECT k, nome FROM amostra WHERE k > :pK"));
        rows.bind(QStringLiteral("pK"), 10);
        QVERIFY(!rows.next());
        QVERIFY(!rows.next());
    }
    // The connection is free for the next statement.
    QCOMPARE(SqlQuery(database.db(), QStringLiteral("SELECT count(*) FROM amostra")).scalar().toInt(), 3);
}

void TestRowCursor::failureAfterSomeRows_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("serverProblem"); // in the server's message; empty on SQLite

    // The third value's absolute value is beyond a 64-bit integer: an error on both engines,
    // met after two rows were read.
    const QString overflow = QStringLiteral("SELECT column1, abs(column2) FROM (VALUES (1, 1), (2, 2), "
                                            "(3, -9223372036854775807 - 1), (4, 4)) AS t");
    QTest::newRow("sqlite: integer overflow") << Sqlite << overflow << QString();
    QTest::newRow("postgresql: integer overflow")
        << Server << overflow << QStringLiteral("número fora do intervalo permitido");
    // SQLite gives NULL for a division by zero; the server stops there.
    QTest::newRow("postgresql: division by zero")
        << Server << QStringLiteral("SELECT g, 10 / (g - 3) FROM generate_series(1, 5) g")
        << QStringLiteral("divisão por zero");
}

void TestRowCursor::failureAfterSomeRows()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QString, serverProblem);
    KELM_SKIP_WITHOUT_SERVER(engine);
    const Engine database(engine);
    RowCursor rows(database.db(), sql);
    QVERIFY(rows.next());
    QCOMPARE(rows.integer(0), qint64(1));
    QVERIFY(rows.next());
    QCOMPARE(rows.integer(0), qint64(2));
    try {
        rows.next();
        QFAIL("the row that cannot be computed was read as a row or as the end");
    } catch (const DbError &error) {
        if (engine == Server) {
            const DatabaseLocation where = database.server()->location();
            QCOMPARE(
                error.message(),
                QStringLiteral("Erro no banco de dados: o servidor %1/%2 recusou um valor (%3); a operação "
                               "não foi concluída.")
                    .arg(where.host, where.name, serverProblem));
        } else {
            QVERIFY2(error.message().startsWith(QStringLiteral("Erro no banco de dados: ")),
                     qPrintable(error.message()));
        }
    }
    // Nothing more comes, and the connection serves the next statement.
    QVERIFY(!rows.next());
    QCOMPARE(SqlQuery(database.db(), QStringLiteral("SELECT count(*) FROM amostra")).scalar().toInt(), 3);
}

void TestRowCursor::leftBeforeTheEnd()
{
    QFETCH(QString, engine);
    KELM_SKIP_WITHOUT_SERVER(engine);
    const Engine database(engine);
    {
        RowCursor rows(database.db(), QStringLiteral("SELECT k FROM amostra ORDER BY k"));
        QVERIFY(rows.next());
    }
    QCOMPARE(SqlQuery(database.db(), QStringLiteral("SELECT max(k) FROM amostra")).scalar().toInt(), 3);
}

void TestRowCursor::connectionEndedHalfway()
{
    if (!serverAvailable())
        QSKIP("needs the test PostgreSQL server (a SQLite file has no connection to lose): run through "
              "scripts/test, or source scripts/pg-test-server.sh and call kelm_pg_start first");
    const Engine database(Server);
    const QSqlDatabase db = database.db();
    const DatabaseLocation where = database.server()->location();
    const int backend = SqlQuery(db, QStringLiteral("SELECT pg_backend_pid()")).scalar().toInt();

    // Four million rows: far more than the connection's buffers hold when the server ends it.
    const qint64 all = 2000 * 2000;
    RowCursor rows(db, QStringLiteral("SELECT a.g, repeat('x', 100) FROM generate_series(1, 2000) AS a(g), "
                                      "generate_series(1, 2000) AS b(g)"));
    QVERIFY(rows.next());
    QCOMPARE(database.server()->queryColumn(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)),
             QStringList{QStringLiteral("true")});
    qint64 read = 1;
    try {
        while (rows.next())
            ++read;
        QFAIL("the rows ended as if complete");
    } catch (const DbError &error) {
        QCOMPARE(
            error.message(),
            QStringLiteral("A conexão com o servidor do banco de dados %1/%2 foi perdida. A operação não foi "
                           "concluída e nada dela foi gravado; tente novamente (a conexão é refeita).")
                .arg(where.host, where.name));
    }
    QVERIFY2(read < all, qPrintable(QString::number(read)));

    // The next action connects again.
    QVERIFY(SqlQuery(db, QStringLiteral("SELECT pg_backend_pid()")).scalar().toInt() != backend);
    QCOMPARE(SqlQuery(db, QStringLiteral("SELECT count(*) FROM amostra")).scalar().toInt(), 3);
}

QTEST_GUILESS_MAIN(TestRowCursor)
#include "tst_rowcursor.moc"
