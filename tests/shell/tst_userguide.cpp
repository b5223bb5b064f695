#include "shell/userguide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

class TestUserGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installedGuideBesideThePrograms();
    void buildTreeFallsBackToTheSources();
    void installedPageOfAWindow_data();
    void installedPageOfAWindow();
};

void TestUserGuide::installedGuideBesideThePrograms()
{
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/doc/kelm/guia")));
    const QString index = prefix.filePath(QStringLiteral("share/doc/kelm/guia/index.html"));
    QFile file(index);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QCOMPARE(userGuidePath(prefix.filePath(QStringLiteral("bin"))), QFileInfo(index).absoluteFilePath());
}

void TestUserGuide::buildTreeFallsBackToTheSources()
{
    QTemporaryDir elsewhere;
    const QString found = userGuidePath(elsewhere.path());
    // The source tree's guide folder, with its first page.
    QVERIFY2(found.endsWith(QStringLiteral("/docs/guia")), qPrintable(found));
    QVERIFY(QFileInfo::exists(found + QStringLiteral("/index.md")));
    QVERIFY(userGuideMissingMessage().contains(QStringLiteral("/usr/share/doc/kelm/guia/")));
}

void TestUserGuide::installedPageOfAWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a page the guide has") << QStringLiteral("folhas") << QStringLiteral("folhas.html");
    QTest::newRow("a page it lacks") << QStringLiteral("inexistente") << QStringLiteral("index.html");
    QTest::newRow("no page") << QString() << QStringLiteral("index.html");
}

void TestUserGuide::installedPageOfAWindow()
{
    QFETCH(QString, page);
    QFETCH(QString, opened);
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QDir guide(prefix.filePath(QStringLiteral("share/doc/kelm/guia")));
    QVERIFY(guide.mkpath(QStringLiteral(".")));
    for (const QString name : {QStringLiteral("index.html"), QStringLiteral("folhas.html")}) {
        QFile file(guide.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(userGuidePage(prefix.filePath(QStringLiteral("bin")), page),
             QFileInfo(guide.filePath(opened)).absoluteFilePath());
}

QTEST_MAIN(TestUserGuide)
#include "tst_userguide.moc"
