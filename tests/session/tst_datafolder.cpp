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
    QTest::newRow("neither: KELM in the home folder") << QStringList{QStringLiteral("upgrade")} << QString()
                                                      << QStringLiteral("~/KELM");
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

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
