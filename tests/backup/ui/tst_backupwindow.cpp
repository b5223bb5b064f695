#include "backup/backup.h"
#include "backup/ui/tfrmbackup.h"
#include "backupfixture.h"
#include "db/sqlquery.h"
#include "scriptedinteraction.h"
#include "session/installsettings.h"
#include "session/tdmprincipal.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QDateTime backupDay(QDate(2010, 3, 15), QTime(9, 0));

QPushButton *backupButton(TfrmBackup &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("btnBackup"));
}

QCheckBox *secondFolderCheck(TfrmBackup &window)
{
    return window.findChild<QCheckBox *>(QStringLiteral("chkSegundaPasta"));
}

QLineEdit *secondFolderEdit(TfrmBackup &window)
{
    return window.findChild<QLineEdit *>(QStringLiteral("edtSegundaPasta"));
}

QPushButton *chooseFolderButton(TfrmBackup &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("btnEscolherPasta"));
}

} // namespace

class TestBackupWindow : public QObject, private test::BackupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void showsItsTexts();
    void backupClosesTheWindow();
    void failureKeepsTheWindowOpen();
    void secondFolderComesFromKelmIni();
    void chosenSecondFolderIsKeptInKelmIni();
    void secondFolderMissingStillBacksUp();
};

void TestBackupWindow::initTestCase()
{
    KELM_BACKUP_TESTS_ON_THE_FILE_ONLY();
}

void TestBackupWindow::init()
{
    freshDatabase().database().pinClock(backupDay);
}

void TestBackupWindow::showsItsTexts()
{
    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui);
    QCOMPARE(window.windowTitle(), QStringLiteral("Backup dos dados do sistema"));
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts.mid(0, 1),
             QStringList{QStringLiteral("Efetuar backup da base de dados do sistema KELM. Realize essa "
                                        "operação com frequência para evitar perda de dados.")});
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

    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages.first().text.startsWith(
        QStringLiteral("Backup bem sucedido !!!\r\rO arquivo foi salvo na pasta 'database' do KELM.\r\r")));
    QCOMPARE(ui.messages.first().kind, QStringLiteral("information"));
    QCOMPARE(ui.writtenFiles,
             QList<QStringList>{QStringList{backupArchivePath(m_folder->databaseFile(), backupDay.date())}});
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(backupArchivePath(m_folder->databaseFile(), backupDay.date())).isFile());
    // The connection is usable as soon as the window has closed; the backup is in the history.
    m_dm->RegistraEvento(QStringLiteral("Depois do backup;"), QStringLiteral("maria"));
    QCOMPARE(test::auditRows(*m_dm),
             (QStringList{
                 QStringLiteral("maria | Antes do backup;"),
                 QStringLiteral("maria | BACKUP do banco de dados: KELM_BACKUP_2010-03-15.zip - pasta %1 ;")
                     .arg(QDir::toNativeSeparators(QFileInfo(m_folder->databaseFile()).absolutePath())),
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

void TestBackupWindow::secondFolderComesFromKelmIni()
{
    QTemporaryDir usb;
    const QString ini = InstallSettings::fileName(m_folder->path());
    QFile file(ini);
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n; cópia diária no pen drive\n[backup]\nsegunda_pasta=" + QFile::encodeName(usb.path()) +
               "\n");
    file.close();
    const QByteArray iniBefore = fileBytes(ini);

    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui, nullptr, m_folder->path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(secondFolderCheck(window)->isChecked());
    QCOMPARE(secondFolderEdit(window)->text(), QDir::toNativeSeparators(usb.path()));

    QTest::mouseClick(backupButton(window), Qt::LeftButton);

    const QString archive = backupArchivePath(m_folder->databaseFile(), backupDay.date());
    const QString copy = usb.filePath(QFileInfo(archive).fileName());
    QCOMPARE(ui.writtenFiles, (QList<QStringList>{QStringList{archive, copy}}));
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages.first().text.endsWith(
                 QStringLiteral("Arquivos gravados:\r%1\r%2")
                     .arg(QDir::toNativeSeparators(archive), QDir::toNativeSeparators(copy))),
             qPrintable(ui.messages.first().text));
    QCOMPARE(fileBytes(copy), fileBytes(archive));
    QVERIFY(!window.isVisible());
    // Nothing changed, nothing rewritten: the comment is still there.
    QCOMPARE(fileBytes(ini), iniBefore);
}

void TestBackupWindow::chosenSecondFolderIsKeptInKelmIni()
{
    QTemporaryDir usb;
    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui, nullptr, m_folder->path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!secondFolderCheck(window)->isChecked());
    QVERIFY(!chooseFolderButton(window)->isEnabled());

    // Checked without a folder: asked for one, nothing written.
    secondFolderCheck(window)->setChecked(true);
    QTest::mouseClick(backupButton(window), Qt::LeftButton);
    QCOMPARE(ui.texts(),
             QStringList{QStringLiteral("Escolha a pasta da cópia ou desmarque \"Gravar também uma "
                                        "cópia em outra pasta\".")});
    QVERIFY(window.isVisible());
    QVERIFY(!QFileInfo::exists(backupArchivePath(m_folder->databaseFile(), backupDay.date())));
    ui.clear();

    ui.fileAnswers.enqueue(usb.path());
    QTest::mouseClick(chooseFolderButton(window), Qt::LeftButton);
    QCOMPARE(ui.fileDialogs, QStringList{QStringLiteral("Segunda pasta do backup")});
    QCOMPARE(ui.fileDialogKinds, QList<FileKind>{FileKind::Backup});
    QCOMPARE(secondFolderEdit(window)->text(), QDir::toNativeSeparators(usb.path()));
    QTest::mouseClick(backupButton(window), Qt::LeftButton);

    QCOMPARE(ui.writtenFiles.size(), 1);
    QCOMPARE(ui.writtenFiles.first().size(), 2);
    QCOMPARE(InstallSettings::read(m_folder->path()).backup.segundaPasta, usb.path());
    // The next backup window starts with it.
    TfrmBackup next(*m_dm, ui, nullptr, m_folder->path());
    QVERIFY(secondFolderCheck(next)->isChecked());
    QCOMPARE(secondFolderEdit(next)->text(), QDir::toNativeSeparators(usb.path()));
}

void TestBackupWindow::secondFolderMissingStillBacksUp()
{
    QTemporaryDir parent;
    const QString gone = parent.filePath(QStringLiteral("pendrive"));
    InstallSettings::writeSegundaPastaBackup(m_folder->path(), gone);
    test::ScriptedInteraction ui;
    TfrmBackup window(*m_dm, ui, nullptr, m_folder->path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(backupButton(window), Qt::LeftButton);

    const QString archive = backupArchivePath(m_folder->databaseFile(), backupDay.date());
    QVERIFY(QFileInfo(archive).isFile());
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(ui.writtenFiles, QList<QStringList>{QStringList{archive}});
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.at(1).kind, QStringLiteral("warning"));
    QCOMPARE(
        ui.messages.at(1).text,
        QStringLiteral("A cópia do backup na segunda pasta não foi feita: A pasta \"%1\" não foi "
                       "encontrada. Verifique se o disco ou a pasta da rede está disponível.\r\rO backup "
                       "na pasta 'database' do KELM foi feito e conferido: %2")
            .arg(QDir::toNativeSeparators(gone), QDir::toNativeSeparators(archive)));
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
