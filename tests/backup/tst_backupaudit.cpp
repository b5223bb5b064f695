// Backups and restores in the history: each names its archive (and the copy in the second
// folder) and the user of the session; a backup that could not be written leaves no event.
#include "backup/backup.h"
#include "backup/restore.h"
#include "db/database.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QDateTime backupDay(QDate(2026, 3, 16), QTime(9, 0));

} // namespace

class TestBackupAudit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void backupNamesItsArchive_data();
    void backupNamesItsArchive();
    void failedBackupRecordsNothing();
    void restoreNamesItsArchive();

private:
    // Where a server's archive goes; a file's goes beside the file.
    QString archiveFolder() const { return m_folder->path() + QStringLiteral("/database"); }
    // The day's archive, beside the file or in that folder.
    QString archivePath() const
    {
        const QString folder = m_dm->database().isServer()
                                   ? archiveFolder()
                                   : QFileInfo(m_folder->databaseFile()).absolutePath();
        return QDir(folder).filePath(QStringLiteral("KELM_BACKUP_2026-03-16.zip"));
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestBackupAudit::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->database().pinClock(backupDay);
    m_dm->iniciarSessao(QStringLiteral("ADMINISTRADOR"), QStringLiteral("ADMINISTRADOR"));
}

void TestBackupAudit::backupNamesItsArchive_data()
{
    QTest::addColumn<bool>("secondFolder");
    QTest::newRow("the day's archive") << false;
    QTest::newRow("and its copy in a second folder") << true;
}

void TestBackupAudit::backupNamesItsArchive()
{
    QFETCH(bool, secondFolder);
    QTemporaryDir usb;
    const QStringList before = test::auditRows(*m_dm);
    test::ScriptedInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui, archiveFolder(), SessionAudit(*m_dm),
                           secondFolder ? usb.path() : QString()));
    QVERIFY(QFileInfo(archivePath()).isFile());
    QStringList expected{
        QStringLiteral("ADMINISTRADOR | BACKUP do banco de dados: KELM_BACKUP_2026-03-16.zip - pasta %1 ;")
            .arg(QDir::toNativeSeparators(QFileInfo(archivePath()).absolutePath()))};
    if (secondFolder) {
        QVERIFY(QFileInfo(usb.filePath(QStringLiteral("KELM_BACKUP_2026-03-16.zip"))).isFile());
        expected.append(QStringLiteral("ADMINISTRADOR | BACKUP copiado para a segunda pasta: "
                                       "KELM_BACKUP_2026-03-16.zip - pasta %1 ;")
                            .arg(QDir::toNativeSeparators(usb.path())));
    }
    QCOMPARE(test::auditRows(*m_dm).mid(before.size()), expected);
}

void TestBackupAudit::failedBackupRecordsNothing()
{
    // A folder where the archive should go makes the archiver fail.
    QVERIFY(QDir().mkpath(archivePath()));
    const QStringList before = test::auditRows(*m_dm);
    test::ScriptedInteraction ui;
    QVERIFY(!backupDatabase(m_dm->database(), ui, archiveFolder(), SessionAudit(*m_dm)));
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(test::auditRows(*m_dm), before);
}

void TestBackupAudit::restoreNamesItsArchive()
{
    test::ScriptedInteraction backup;
    const QString archive =
        writeBackupArchive(m_dm->database(), backup, archiveFolder(), SessionAudit(*m_dm));

    test::ScriptedInteraction ui;
    ui.confirmAnswers.enqueue(true);
    QVERIFY2(restoreBackup(*m_dm, archive, ui), qPrintable(ui.texts().join(u'\n')));
    // The restored database holds what the archive held (its own backup event came after the
    // copy) and the event of the restore, in the name of the session's user.
    const QStringList rows = test::auditRows(*m_dm);
    QVERIFY(!rows.isEmpty());
    QVERIFY2(
        rows.constLast().startsWith(QStringLiteral("ADMINISTRADOR | RESTAURAÇÃO da cópia de segurança %1; ")
                                        .arg(QDir::toNativeSeparators(archive))),
        qPrintable(rows.constLast()));
    QVERIFY(!rows.join(u'\n').contains(QStringLiteral("BACKUP do banco de dados")));
}

QTEST_GUILESS_MAIN(TestBackupAudit)
#include "tst_backupaudit.moc"
