#include "backupfixture.h"
#include "clirun.h"
#include "session/installsettings.h"
#include "session/login.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QString Password = QStringLiteral("segredo1");

} // namespace

// kelm-cli backup: the day's archive, checked, and its copy in the second folder given by
// --segunda-pasta or kept in kelm.ini.
class TestBackupCli : public QObject, private test::BackupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void secondFolderFromTheOption();
    void secondFolderFromKelmIni();
    void missingSecondFolderKeepsTheArchive();

private:
    test::CliRun backup(const QStringList &extra) const
    {
        return test::runKelmCli(m_folder->path(),
                                QStringList{QStringLiteral("backup")} + extra +
                                    QStringList{QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                Password);
    }
};

void TestBackupCli::initTestCase()
{
    KELM_BACKUP_TESTS_ON_THE_FILE_ONLY();
}

void TestBackupCli::init()
{
    storePassword(freshDatabase(), QStringLiteral("ADMINISTRADOR"), Password);
    // kelm-cli works on the file alone.
    m_dm.reset();
}

void TestBackupCli::secondFolderFromTheOption()
{
    QTemporaryDir usb;
    const test::CliRun run = backup({QStringLiteral("--segunda-pasta"), usb.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QString archive = QDir::fromNativeSeparators(lines.at(0));
    const QString copy = QDir::fromNativeSeparators(lines.at(1));
    QCOMPARE(QFileInfo(archive).absolutePath(), QFileInfo(m_folder->databaseFile()).absolutePath());
    QVERIFY2(QFileInfo(archive).fileName().startsWith(QStringLiteral("KELM_BACKUP_")), qPrintable(archive));
    QCOMPARE(copy, QDir(usb.path()).filePath(QFileInfo(archive).fileName()));
    QCOMPARE(fileBytes(copy), fileBytes(archive));
    QVERIFY2(run.err.startsWith(QStringLiteral("Backup bem sucedido !!!\n")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("A cópia na segunda pasta é idêntica a ele, byte a byte.")),
             qPrintable(run.err));
}

void TestBackupCli::secondFolderFromKelmIni()
{
    QTemporaryDir usb;
    InstallSettings::writeSegundaPastaBackup(m_folder->path(), usb.path());
    const test::CliRun run = backup({});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(fileBytes(QDir::fromNativeSeparators(lines.at(1))),
             fileBytes(QDir::fromNativeSeparators(lines.at(0))));
    QCOMPARE(QFileInfo(QDir::fromNativeSeparators(lines.at(1))).absolutePath(), usb.path());
}

// The archive is made and checked; the missing copy is reported and the exit code says so.
void TestBackupCli::missingSecondFolderKeepsTheArchive()
{
    QTemporaryDir parent;
    const QString gone = parent.filePath(QStringLiteral("pendrive"));
    const test::CliRun run = backup({QStringLiteral("--segunda-pasta"), gone});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(QFileInfo(QDir::fromNativeSeparators(lines.at(0))).isFile());
    QVERIFY2(
        run.err.contains(QStringLiteral("Aviso: A cópia do backup na segunda pasta não foi feita: A pasta "
                                        "\"%1\" não foi encontrada.")
                             .arg(QDir::toNativeSeparators(gone))),
        qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(gone));
}

QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backupcli.moc"
