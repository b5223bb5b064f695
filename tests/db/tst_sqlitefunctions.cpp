#include "db/database.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

class TestSqliteFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void likeIgnoresCase_data();
    void likeIgnoresCase();
    void sqlComparisonsIgnoreLatin1Case_data();
    void sqlComparisonsIgnoreLatin1Case();
    void collationOrdersFoldedText_data();
    void collationOrdersFoldedText();
};

void TestSqliteFunctions::likeIgnoresCase_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("accented lower finds upper")
        << QStringLiteral("%josé%") << QStringLiteral("MARIA JOSÉ") << true;
    QTest::newRow("cedilla") << QStringLiteral("conceição") << QStringLiteral("CONCEIÇÃO") << true;
    QTest::newRow("accent still matters") << QStringLiteral("jose") << QStringLiteral("JOSÉ") << false;
    QTest::newRow("underscore one char") << QStringLiteral("j_sé") << QStringLiteral("JOSÉ") << true;
    QTest::newRow("underscore not empty") << QStringLiteral("jos_é") << QStringLiteral("JOSÉ") << false;
    QTest::newRow("percent empty run") << QStringLiteral("%%ana%") << QStringLiteral("ANA") << true;
    QTest::newRow("prefix only") << QStringLiteral("ana%") << QStringLiteral("JULIANA") << false;
}

void TestSqliteFunctions::likeIgnoresCase()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(likeIgnoringCase(pattern, text), matches);
}

void TestSqliteFunctions::sqlComparisonsIgnoreLatin1Case_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("= with collation, ascii")
        << QStringLiteral("id_usuario = :p COLLATE KELM_CI") << QStringLiteral("administrador") << 1;
    QTest::newRow("= with collation, latin-1")
        << QStringLiteral("nome_usuario = :p COLLATE KELM_CI") << QStringLiteral("joão ínácio") << 1;
    QTest::newRow("LIKE, latin-1") << QStringLiteral("nome_usuario LIKE :p") << QStringLiteral("%ínáC%") << 1;
    QTest::newRow("LIKE with escape")
        << QStringLiteral("nome_usuario LIKE :p ESCAPE '!'") << QStringLiteral("100!%%") << 1;
    QTest::newRow("no match") << QStringLiteral("nome_usuario = :p COLLATE KELM_CI")
                              << QStringLiteral("joao inacio") << 0;
}

void TestSqliteFunctions::sqlComparisonsIgnoreLatin1Case()
{
    QFETCH(QString, sql);
    QFETCH(QString, value);
    QFETCH(int, count);
    // The functions the SQLite connection registers, on a database file whatever engine the
    // suite runs on (the server's counterpart is compared with them in tst_postgresdatabase).
    const QTemporaryDir dir;
    const auto dm = Database::create(dir.filePath(QStringLiteral("kelm.db")));
    execSql(dm->connection(), QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario) VALUES "
                                             "('JOAO1', 'JOÃO ÍNÁCIO'), ('PCT01', '100% CERTO')"));
    const int found =
        SqlQuery(dm->connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_usuario WHERE ") + sql)
            .bind(QStringLiteral("p"), value)
            .scalar()
            .toInt();
    QCOMPARE(found, count);
}

// KELM_CI orders by the case-folded texts, code unit by code unit: 'A' folds to 'a', after
// '[' and '_'; an accented letter sorts after every plain one.
void TestSqliteFunctions::collationOrdersFoldedText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("ordem"); // -1: a first, 0: equal, 1: b first
    QTest::newRow("case ignored") << QStringLiteral("ABC") << QStringLiteral("abc") << 0;
    QTest::newRow("letter decides") << QStringLiteral("abc") << QStringLiteral("ABD") << -1;
    QTest::newRow("folded, not as typed") << QStringLiteral("Zeta") << QStringLiteral("alfa") << 1;
    QTest::newRow("capital after bracket") << QStringLiteral("A") << QStringLiteral("[") << 1;
    QTest::newRow("shorter start first") << QStringLiteral("ANA") << QStringLiteral("ana maria") << -1;
    QTest::newRow("ascii start of accented") << QStringLiteral("JOS") << QStringLiteral("josé") << -1;
    QTest::newRow("accented case ignored") << QStringLiteral("JOSÉ") << QStringLiteral("josé") << 0;
    QTest::newRow("accent after plain") << QStringLiteral("JOSE") << QStringLiteral("JOSÉ") << -1;
    QTest::newRow("accented first letter") << QStringLiteral("ÉDSON") << QStringLiteral("zé") << 1;
}

void TestSqliteFunctions::collationOrdersFoldedText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, ordem);
    // The collation the SQLite connection registers, on a database file whatever engine the
    // suite runs on.
    const QTemporaryDir dir;
    const auto dm = Database::create(dir.filePath(QStringLiteral("kelm.db")));
    const int menor = SqlQuery(dm->connection(), QStringLiteral("SELECT (:a COLLATE KELM_CI) < :b"))
                          .bind({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}})
                          .scalar()
                          .toInt();
    const int igual = SqlQuery(dm->connection(), QStringLiteral("SELECT (:a COLLATE KELM_CI) = :b"))
                          .bind({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}})
                          .scalar()
                          .toInt();
    QCOMPARE(igual != 0 ? 0 : (menor != 0 ? -1 : 1), ordem);

    // The sort key kelm_ci() orders by its plain bytes exactly as the collation does.
    const auto chave = [&](const QString &sql) {
        return SqlQuery(dm->connection(), sql)
            .bind({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}})
            .scalar()
            .toInt();
    };
    const int chaveIgual = chave(QStringLiteral("SELECT kelm_ci(:a) = kelm_ci(:b)"));
    const int chaveMenor = chave(QStringLiteral("SELECT kelm_ci(:a) < kelm_ci(:b)"));
    QCOMPARE(chaveIgual != 0 ? 0 : (chaveMenor != 0 ? -1 : 1), ordem);
}

QTEST_GUILESS_MAIN(TestSqliteFunctions)
#include "tst_sqlitefunctions.moc"
