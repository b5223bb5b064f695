#include "backup/backup.h"
#include "backup/ui/tfrmbackup.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kelm;

namespace
{

const QDateTime backupDay(QDate(2010, 3, 15), QTime(9, 0));

QPushButton *backupButton(TfrmBackup &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("btnBackup"));
}

} // namespace

class TestBackupWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void showsItsTexts();
    void backupClosesTheWindow();
    void failureKeepsTheWindowOpen();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestBackupWindow::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->database().pinClock(backupDay);
}

void TestBackupWindow::showsItsTexts()
{
    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui);
    QCOMPARE(window.windowTitle(), QStringLiteral("Backup dos dados do sistema"));
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts,
             QStringList{QStringLiteral("Efetuar backup da base de dados do sistema KELM. Realize essa "
                                        "operação com freqüência para evitar perda de dados.")});
    QVERIFY(backupButton(window));
    QCOMPARE(backupButton(window)->text(), QStringLiteral("Backup"));
    QVERIFY(backupButton(window)->isDefault());
}

void TestBackupWindow::backupClosesTheWindow()
{
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"));
    m_dm->RegistraEvento(QStringLiteral("Antes do backup;"), QStringLiteral("maria"));
    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(backupButton(window), Qt::LeftButton);

    QCOMPARE(ui.texts(), QStringList{QStringLiteral(
                             "Backup bem sucedido !!!\r\rO arquivo foi salvo na pasta 'database' do KELM.")});
    QCOMPARE(ui.messages.first().kind, QStringLiteral("information"));
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(backupArchivePath(m_folder->databaseFile(), backupDay.date())).isFile());
    // The connection is usable as soon as the window has closed; the backup is in the history.
    m_dm->RegistraEvento(QStringLiteral("Depois do backup;"), QStringLiteral("maria"));
    QCOMPARE(test::auditRows(*m_dm), (QStringList{QStringLiteral("maria | Antes do backup;"),
                                                  QStringLiteral("maria | BACKUP do banco de dados em %1;")
                                                      .arg(QDir::toNativeSeparators(backupArchivePath(
                                                          m_folder->databaseFile(), backupDay.date()))),
                                                  QStringLiteral("maria | Depois do backup;")}));
}

void TestBackupWindow::failureKeepsTheWindowOpen()
{
    // A folder where the archive should go makes the archiver fail.
    const QString archive = backupArchivePath(m_folder->databaseFile(), backupDay.date());
    QVERIFY(QDir().mkpath(archive));
    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(backupButton(window), Qt::LeftButton);

    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.first().kind, QStringLiteral("error"));
    QVERIFY(ui.messages.first().text.startsWith(QStringLiteral("Ocorreu o seguinte erro: ")));
    QVERIFY(window.isVisible());
    QVERIFY(window.isEnabled());
    QVERIFY(QDir(archive).isEmpty());
    // The progress window is gone.
    QCOMPARE(window.findChildren<QDialog *>().size(), 0);
}

void TestBackupWindow::initTestCase()
{
    KELM_SKIP_ON_POSTGRES("the backup copies the SQLite file; a server database is backed up on the server");
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
