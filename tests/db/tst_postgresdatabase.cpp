// The database on a PostgreSQL server: the schema's column types as a reporting tool sees them,
// case-insensitive search and ordering equal to the SQLite file's, and the files for other
// programs byte for byte equal to those written from the file.
#include "../files/dirffixture.h"
#include "../files/gfipfixture.h"
#include "../files/tst_consolidadorfixture.h"
#include "clirun.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "session/login.h"
#include "testdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QString Password = QStringLiteral("segredo1");

// Runs `body` with the test switch set to `engine`, so TempDataFolder makes that kind of database.
template <typename Body> void onEngine(const QString &engine, Body &&body)
{
    const QByteArray before = qgetenv("KELM_TEST_DATABASE");
    qputenv("KELM_TEST_DATABASE", engine.toUtf8());
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("KELM_TEST_DATABASE", value); }
    } restore{before};
    body();
}

// Every file under `folder`, by relative name, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

struct Consolidador : test::ConsolidadorFixture {
    Consolidador() { setUp(); }
    ~Consolidador() { m_dm.reset(); }
    using ConsolidadorFixture::insertItem;
    using ConsolidadorFixture::insertPlainItems;
    using ConsolidadorFixture::insertSheet;
    using ConsolidadorFixture::m_dm;
    using ConsolidadorFixture::m_folder;
};

} // namespace

class TestPostgresDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void columnTypes_data();
    void columnTypes();
    void upgradeAgainChangesNothing();
    void refusesDatabaseWithTables();
    void caselessSearch_data();
    void caselessSearch();
    void caselessOrder();
    void sameFilesAsFromTheFile_data();
    void sameFilesAsFromTheFile();
};

void TestPostgresDatabase::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server: run through scripts/test, or source "
              "scripts/pg-test-server.sh and call kelm_pg_start first");
}

void TestPostgresDatabase::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");

    QTest::newRow("amount (ten-thousandths)") << "tbl_itemfolha"
                                              << "salbruto_itemfolha"
                                              << "bigint";
    QTest::newRow("auto-number") << "tbl_folha"
                                 << "cod_folha"
                                 << "bigint";
    QTest::newRow("date-time (ISO text)") << "tbl_folha"
                                          << "dtcria_folha"
                                          << "text";
    QTest::newRow("yes/no (0/1)") << "tbl_folha"
                                  << "fechada_folha"
                                  << "bigint";
    QTest::newRow("double") << "tbl_tipocadastro"
                            << "descosind_tipocadastro"
                            << "double precision";
    QTest::newRow("text") << "tbl_cadpessoal"
                          << "nome_cadpessoal"
                          << "text";
    QTest::newRow("column of the upgrade") << "tbl_itemfolha"
                                           << "descinssdevolvido"
                                           << "bigint";
    QTest::newRow("table of the upgrade") << "inss"
                                          << "tetosalariocontribuir"
                                          << "bigint";
    QTest::newRow("rowid of a table read by rowid") << "tbl_funcao"
                                                    << "rowid"
                                                    << "bigint";
    QTest::newRow("report view: amount") << "relatorio_itemfolha"
                                         << "salbruto_itemfolha"
                                         << "numeric";
    QTest::newRow("report view: date-time") << "relatorio_folha"
                                            << "dtcria_folha"
                                            << "timestamp without time zone";
    QTest::newRow("report view: yes/no") << "relatorio_folha"
                                         << "fechada_folha"
                                         << "boolean";
}

void TestPostgresDatabase::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);

    static test::PgTestDatabase server;
    static const bool created = (Database::create(server.location()), true);
    Q_UNUSED(created);
    const QStringList found = server.queryColumn(
        QStringLiteral(
            "SELECT data_type || '|' || coalesce(collation_name, '') FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND table_name = '%1' AND column_name = '%2'")
            .arg(table, column));
    QCOMPARE(found.size(), 1);
    const QString expectedCollation = type == QStringLiteral("text") ? QStringLiteral("C") : QString();
    QCOMPARE(found.constFirst(), type + u'|' + expectedCollation);
}

void TestPostgresDatabase::upgradeAgainChangesNothing()
{
    test::PgTestDatabase server;
    Database::create(server.location());
    const auto database = Database::open(server.location());
    QCOMPARE(upgradeDatabase(database->connection()), QStringList());
    // The three first rows (2004 to 2006) and the three ceilings in force (2024 to 2026), once.
    QCOMPARE(server.queryColumn(QStringLiteral("SELECT count(*) FROM inss")),
             QStringList{QStringLiteral("6")});
}

void TestPostgresDatabase::refusesDatabaseWithTables()
{
    test::PgTestDatabase server;
    server.queryColumn(QStringLiteral("CREATE TABLE alheia (x integer)"));
    try {
        Database::create(server.location());
        QFAIL("a database with tables was filled");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("já tem tabelas")), qPrintable(error.message()));
    }
    QCOMPARE(
        server.queryColumn(QStringLiteral("SELECT string_agg(table_name, ',') FROM information_schema.tables "
                                          "WHERE table_schema = current_schema()")),
        QStringList{QStringLiteral("alheia")});
}

namespace
{

const QStringList Nomes{QStringLiteral("JOSÉ DA SILVA"),
                        QStringLiteral("josé da silva"),
                        QStringLiteral("JOSE DA SILVA"),
                        QStringLiteral("ÁLVARO ÇÃO"),
                        QStringLiteral("álvaro ção"),
                        QStringLiteral("ALVARO CAO"),
                        QStringLiteral("Zé"),
                        QStringLiteral("zeca"),
                        QStringLiteral("ÉRICA"),
                        QStringLiteral("erica")};

// The names of `Nomes` that `sql` selects, on a fresh database of `engine`.
QStringList selectOn(const QString &engine, const std::function<QString(const SqlDialect &)> &sql,
                     const QString &needle)
{
    QStringList rows;
    onEngine(engine, [&] {
        test::TempDataFolder folder;
        auto dm = folder.createDatabase();
        for (qsizetype i = 0; i < Nomes.size(); ++i)
            test::PessoaBuilder(QStringLiteral("%1").arg(10000000000 + i))
                .nome(Nomes.at(i))
                .insert(dm->connection());
        SqlQuery query(dm->connection(), sql(SqlDialect(dm->connection())));
        if (!needle.isNull())
            query.bind(QStringLiteral("p"), needle);
        query.exec();
        while (query.next())
            rows.append(query.value(0).toString());
    });
    return rows;
}

} // namespace

void TestPostgresDatabase::caselessSearch_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("expected");

    // Case folds, accents stay: "josé" finds "JOSÉ", not "JOSE" (as the file's KELM_CI).
    QTest::newRow("accented, lower case")
        << "josé da silva" << QStringList{QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("josé da silva")};
    QTest::newRow("plain, upper case") << "JOSE DA SILVA" << QStringList{QStringLiteral("JOSE DA SILVA")};
    QTest::newRow("Á and Ç") << "Álvaro çÃo"
                             << QStringList{QStringLiteral("ÁLVARO ÇÃO"), QStringLiteral("álvaro ção")};
    QTest::newRow("nothing") << "JOSÉ" << QStringList{};
}

void TestPostgresDatabase::caselessSearch()
{
    QFETCH(QString, needle);
    QFETCH(QStringList, expected);

    const auto sql = [](const SqlDialect &dialect) {
        return QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal WHERE %1 ORDER BY cpf_cadpessoal")
            .arg(dialect.equalsCaseless(QStringLiteral("nome_cadpessoal"), QStringLiteral(":p")));
    };
    QCOMPARE(selectOn(QStringLiteral("sqlite"), sql, needle), expected);
    QCOMPARE(selectOn(QStringLiteral("postgresql"), sql, needle), expected);
}

void TestPostgresDatabase::caselessOrder()
{
    const auto sql = [](const SqlDialect &dialect) {
        return QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal ORDER BY %1, cpf_cadpessoal")
            .arg(dialect.orderCaseless(QStringLiteral("nome_cadpessoal")));
    };
    // Folded to lower case and compared by code point: plain letters before accented ones,
    // ties in the order of the CPFs.
    const QStringList expected{QStringLiteral("ALVARO CAO"),
                               QStringLiteral("erica"),
                               QStringLiteral("JOSE DA SILVA"),
                               QStringLiteral("JOSÉ DA SILVA"),
                               QStringLiteral("josé da silva"),
                               QStringLiteral("zeca"),
                               QStringLiteral("Zé"),
                               QStringLiteral("ÁLVARO ÇÃO"),
                               QStringLiteral("álvaro ção"),
                               QStringLiteral("ÉRICA")};
    QCOMPARE(selectOn(QStringLiteral("sqlite"), sql, QString()), expected);
    QCOMPARE(selectOn(QStringLiteral("postgresql"), sql, QString()), expected);
}

void TestPostgresDatabase::sameFilesAsFromTheFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("DIRF") << "dirf";
    QTest::newRow("GFIP") << "gfip";
    QTest::newRow("consolidador") << "consolidador";
}

void TestPostgresDatabase::sameFilesAsFromTheFile()
{
    QFETCH(QString, writer);

    QMap<QString, QByteArray> written[2];
    const QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgresql")};
    for (int e = 0; e < 2; ++e) {
        onEngine(engines.at(e), [&] {
            QTemporaryDir out;
            QStringList arguments{writer, QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")};
            std::unique_ptr<Consolidador> consolidador;
            test::TempDataFolder plain;
            QString dataFolder = plain.path();
            if (writer == QStringLiteral("consolidador")) {
                consolidador = std::make_unique<Consolidador>();
                storePassword(*consolidador->m_dm, QStringLiteral("ADMINISTRADOR"), Password);
                const int folha = consolidador->insertSheet(QStringLiteral("MARÇO"), 1, {11, 12});
                consolidador->insertPlainItems(folha, 7);
                test::PessoaItem acentos;
                acentos.cpf = QStringLiteral("11122233396");
                acentos.nome = QStringLiteral("JOÃO DA CONCEIÇÃO ÁVILA");
                consolidador->insertItem(folha, acentos);
                dataFolder = consolidador->m_folder->path();
                arguments << QStringLiteral("--sheet") << QString::number(folha) << QStringLiteral("--split")
                          << QStringLiteral("2") << QStringLiteral("--out")
                          << out.filePath(QStringLiteral("C"));
            } else {
                auto dm = plain.createDatabase();
                storePassword(*dm, QStringLiteral("ADMINISTRADOR"), Password);
                if (writer == QStringLiteral("dirf")) {
                    test::DirfFixture(*dm).amostra();
                    arguments << QStringLiteral("--year") << QStringLiteral("2010") << QStringLiteral("--out")
                              << out.path();
                } else {
                    test::gfip::populate(*dm);
                    arguments << QStringLiteral("--month") << QStringLiteral("3") << QStringLiteral("--year")
                              << QStringLiteral("2010") << QStringLiteral("--out")
                              << out.filePath(QStringLiteral("gfip.txt"));
                }
            }
            const test::CliRun run = test::runKelmCli(dataFolder, arguments, Password);
            QVERIFY2(run.exitCode == 0, qPrintable(engines.at(e) + u' ' + run.err));
            written[e] = filesUnder(out.path());
        });
    }
    QVERIFY(!written[0].isEmpty());
    QCOMPARE(written[1].keys(), written[0].keys());
    for (const QString &name : written[0].keys())
        QCOMPARE(QString::fromLatin1(written[1].value(name)), QString::fromLatin1(written[0].value(name)));
}

QTEST_GUILESS_MAIN(TestPostgresDatabase)
#include "tst_postgresdatabase.moc"
