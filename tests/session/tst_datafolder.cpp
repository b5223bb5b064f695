#include "db/dberror.h"
#include "session/datafolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

class TestDataFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneRule_data();
    void oneRule();
    void database_data();
    void database();
    void unusableDatabase_data();
    void unusableDatabase();
};

void TestDataFolder::oneRule_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // empty: KELM_DATA_DIR not set
    QTest::addColumn<QString>("expected");    // "~" stands for the home folder
    QTest::newRow("option wins") << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/srv/a")}
                                 << QStringLiteral("/srv/b") << QStringLiteral("/srv/a");
    QTest::newRow("option with =") << QStringList{QStringLiteral("--data-dir=/srv/a")} << QString()
                                   << QStringLiteral("/srv/a");
    QTest::newRow("environment") << QStringList{QStringLiteral("upgrade")} << QStringLiteral("/srv/b")
                                 << QStringLiteral("/srv/b");
    QTest::newRow("neither: KELM in the home folder")
        << QStringList{QStringLiteral("upgrade")} << QString() << QStringLiteral("~/KELM");
}

void TestDataFolder::oneRule()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    if (environment.isEmpty())
        qunsetenv("KELM_DATA_DIR");
    else
        qputenv("KELM_DATA_DIR", QFile::encodeName(environment));
    // The working folder plays no part.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    const QString folder = resolveDataFolder(arguments);
    QDir::setCurrent(saved);
    qputenv("HOME", savedHome);
    qunsetenv("KELM_DATA_DIR");
    expected.replace(QStringLiteral("~"), home.path());
    QCOMPARE(folder, expected);
}

namespace
{

void writeIni(const QString &folder, const QByteArray &text)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("kelm.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

} // namespace

void TestDataFolder::database_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // KELM_DATABASE; empty: not set
    QTest::addColumn<QString>("expected");    // url(); "<pasta>" stands for the data folder

    const QByteArray server = "[banco]\ntipo=postgresql\nservidor=db.exemplo\nporta=5433\nnome=kelm\n"
                              "usuario=financas\n";
    QTest::newRow("no [banco]: the file") << QByteArray("[rh]\nservidor=x\n") << QStringList() << QString()
                                          << QStringLiteral("<pasta>/database/kelm.db");
    QTest::newRow("tipo=sqlite") << QByteArray("[banco]\ntipo=sqlite\n") << QStringList() << QString()
                                 << QStringLiteral("<pasta>/database/kelm.db");
    QTest::newRow("[banco] server") << server << QStringList() << QString()
                                    << QStringLiteral("postgresql://financas@db.exemplo:5433/kelm");
    QTest::newRow("default port") << QByteArray("[banco]\ntipo=PostgreSQL\nservidor=h\nnome=n\nusuario=u\n")
                                  << QStringList() << QString() << QStringLiteral("postgresql://u@h:5432/n");
    QTest::newRow("environment over the file")
        << server << QStringList() << QStringLiteral("postgresql://outro@h2:6000/b")
        << QStringLiteral("postgresql://outro@h2:6000/b");
    QTest::newRow("option over both")
        << server << QStringList{QStringLiteral("--database"), QStringLiteral("postgres://a@h3/c")}
        << QStringLiteral("postgresql://outro@h2:6000/b") << QStringLiteral("postgresql://a@h3:5432/c");
    QTest::newRow("option with =") << QByteArray()
                                   << QStringList{QStringLiteral("--database=postgresql://a@h/c")}
                                   << QString() << QStringLiteral("postgresql://a@h:5432/c");
}

void TestDataFolder::database()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    writeIni(folder.path(), ini);
    if (environment.isEmpty())
        qunsetenv("KELM_DATABASE");
    else
        qputenv("KELM_DATABASE", environment.toUtf8());
    const DatabaseLocation location = resolveDatabaseLocation(folder.path(), arguments);
    qunsetenv("KELM_DATABASE");
    expected.replace(QStringLiteral("<pasta>"), folder.path());
    QCOMPARE(location.url(), expected);
    QVERIFY(location.password.isEmpty());
}

void TestDataFolder::unusableDatabase_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown type") << QByteArray("[banco]\ntipo=oracle\n") << QStringList()
                                  << QStringLiteral("o tipo de banco \"oracle\" não é conhecido");
    QTest::newRow("server without name")
        << QByteArray("[banco]\ntipo=postgresql\nservidor=h\n") << QStringList()
        << QStringLiteral("precisa de \"servidor\" e \"nome\"");
    QTest::newRow("not an address") << QByteArray()
                                    << QStringList{QStringLiteral("--database"), QStringLiteral("kelm.db")}
                                    << QStringLiteral("Endereço de banco de dados inválido: \"kelm.db\"");
    QTest::newRow("other scheme") << QByteArray()
                                  << QStringList{QStringLiteral("--database"),
                                                 QStringLiteral("mysql://u@h/n")}
                                  << QStringLiteral("Endereço de banco de dados inválido");
    // A password typed into a malformed address is never echoed (the test's password is "s3gr3d0").
    QTest::newRow("password in a bad address")
        << QByteArray()
        << QStringList{QStringLiteral("--database"),
                       QStringLiteral("postgresql://kelm:s3gr3d0@servidor:porta/kelm")}
        << QStringLiteral("\"postgresql://kelm:***@servidor:porta/kelm\"");
    QTest::newRow("password holding @ in a bad address")
        << QByteArray()
        << QStringList{QStringLiteral("--database"), QStringLiteral("postgresql://kelm:s3@gr3d0@servidor/")}
        << QStringLiteral("\"postgresql://kelm:***@servidor/\"");
}

void TestDataFolder::unusableDatabase()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir folder;
    writeIni(folder.path(), ini);
    qunsetenv("KELM_DATABASE");
    try {
        resolveDatabaseLocation(folder.path(), arguments);
        QFAIL("accepted");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(QStringLiteral("gr3d0")), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
