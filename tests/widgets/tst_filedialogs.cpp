// The desktop's file dialogs start in the folder last used for their kind of file, else in the
// person's Documents folder; the message after writing files lists them and opens their folder.
#include "widgets/lastfolders.h"
#include "widgets/widgetinteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

using namespace kelm;

namespace
{

// Runs `act` on the modal window the code under test opens next.
void onNextModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            onNextModal(act);
            return;
        }
        act(modal);
    });
}

} // namespace

// Receives the folders the "Abrir pasta" button asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstDialogStartsInDocuments();
    void eachKindRemembersItsOwnFolder();
    void restoreStartsWhereTheBackupsAre();
    void folderGoneFallsBackToDocuments();
    void saveDialogStartsInTheRememberedFolder();
    void cancelledDialogRemembersNothing();
    void filesWrittenListsPathsAndOpensTheFolder();
    void filesInTwoFoldersOfferBoth();

private:
    QString settingsFile() const { return m_home.filePath(QStringLiteral("pastas.ini")); }
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    QTemporaryDir m_home;
    QTemporaryDir m_elsewhere;
    UrlRecorder m_urls;
};

void TestFileDialogs::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A home of its own: the person's settings and Documents folder are the test's.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(QDir().mkpath(documents()));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
}

void TestFileDialogs::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestFileDialogs::init()
{
    QFile::remove(settingsFile());
    // The desktop's own settings, as WidgetInteraction reads them.
    QSettings().clear();
    m_urls.opened.clear();
}

void TestFileDialogs::firstDialogStartsInDocuments()
{
    const LastFolders folders(settingsFile());
    QCOMPARE(LastFolders::defaultFolder(), documents());
    QCOMPARE(folders.folderFor(FileKind::Dirf), documents());
    QCOMPARE(folders.folderFor(FileKind::Backup), documents());
}

// Before a person has chosen a backup once, the restore looks where the program writes them;
// a folder chosen later wins, and the other kinds keep Documents.
void TestFileDialogs::restoreStartsWhereTheBackupsAre()
{
    QVERIFY(QDir(m_elsewhere.path()).mkpath(QStringLiteral("database")));
    const QString backups = m_elsewhere.filePath(QStringLiteral("database"));
    LastFolders::setFirstFolder(FileKind::Backup, backups);
    const auto reset = qScopeGuard([] { LastFolders::setFirstFolder(FileKind::Backup, QString()); });
    LastFolders folders(settingsFile());
    QCOMPARE(folders.folderFor(FileKind::Backup), backups);
    QCOMPARE(folders.folderFor(FileKind::Dirf), documents());
    QTemporaryDir usb;
    folders.remember(FileKind::Backup, usb.filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip")));
    QCOMPARE(folders.folderFor(FileKind::Backup), usb.path());
}

void TestFileDialogs::eachKindRemembersItsOwnFolder()
{
    QDir(m_elsewhere.path()).mkpath(QStringLiteral("dirf"));
    QDir(m_elsewhere.path()).mkpath(QStringLiteral("gfip"));
    const QString dirfFolder = m_elsewhere.filePath(QStringLiteral("dirf"));
    const QString gfipFolder = m_elsewhere.filePath(QStringLiteral("gfip"));
    {
        LastFolders folders(settingsFile());
        folders.remember(FileKind::Dirf, dirfFolder + QStringLiteral("/DIRF_Declaracao_SETOR_2010.TXT"));
        folders.remember(FileKind::Gfip, gfipFolder + QStringLiteral("/gfip.txt"));
    }
    // Read back from the file, as the next dialog (or the next day) would.
    const LastFolders folders(settingsFile());
    QCOMPARE(folders.folderFor(FileKind::Dirf), dirfFolder);
    QCOMPARE(folders.folderFor(FileKind::Gfip), gfipFolder);
    QCOMPARE(folders.folderFor(FileKind::Consolidador), documents());
}

void TestFileDialogs::folderGoneFallsBackToDocuments()
{
    QTemporaryDir usb;
    LastFolders folders(settingsFile());
    folders.remember(FileKind::Backup, usb.filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip")));
    QCOMPARE(folders.folderFor(FileKind::Backup), usb.path());
    usb.remove();
    QCOMPARE(folders.folderFor(FileKind::Backup), documents());
}

void TestFileDialogs::saveDialogStartsInTheRememberedFolder()
{
    QDir(m_elsewhere.path()).mkpath(QStringLiteral("declaracoes"));
    const QString chosenFolder = m_elsewhere.filePath(QStringLiteral("declaracoes"));
    WidgetInteraction ui;

    QString firstStart;
    QString proposed;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        firstStart = dialog->directory().absolutePath();
        proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(chosenFolder + QStringLiteral("/DIRF_Declaracao_SETOR_2010.TXT"));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the name
    });
    const QString chosen = ui.chooseSaveFile(
        FileKind::Dirf, QStringLiteral("Selecione o local onde deseja salvar o arquivo:"),
        QStringLiteral("DIRF_Declaracao_SETOR_2010.TXT"), QStringLiteral("Texto Simples (*.txt)"));
    QCOMPARE(firstStart, documents());
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("DIRF_Declaracao_SETOR_2010.TXT"));
    QCOMPARE(chosen, chosenFolder + QStringLiteral("/DIRF_Declaracao_SETOR_2010.TXT"));

    // The next DIRF starts where the last one went; another kind still starts in Documents.
    QString dirfStart;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dirfStart = dialog->directory().absolutePath();
        dialog->reject();
    });
    ui.chooseSaveFile(FileKind::Dirf, QStringLiteral("DIRF"), QStringLiteral("a.TXT"), QString());
    QCOMPARE(dirfStart, chosenFolder);

    QString importStart;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        importStart = dialog->directory().absolutePath();
        dialog->reject();
    });
    QCOMPARE(ui.chooseOpenFile(FileKind::PlanilhaImporta, QStringLiteral("Planilha"), QString()), QString());
    QCOMPARE(importStart, documents());
}

void TestFileDialogs::cancelledDialogRemembersNothing()
{
    WidgetInteraction ui;
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->setDirectory(QDir::rootPath());
        dialog->reject();
    });
    QCOMPARE(ui.chooseSaveFile(FileKind::Gfip, QStringLiteral("GFIP"), QStringLiteral("g.txt"), QString()),
             QString());
    QCOMPARE(LastFolders().folderFor(FileKind::Gfip), documents());
}

void TestFileDialogs::filesWrittenListsPathsAndOpensTheFolder()
{
    const QString folder = m_elsewhere.path();
    const QStringList files{folder + QStringLiteral("/DIRF_RendimentoTributavel_SETOR_2010.TXT"),
                            folder + QStringLiteral("/DIRF_RendimentoIsento_SETOR_2010.TXT")};
    WidgetInteraction ui;
    QString shown;
    QStringList buttons;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shown = box->text();
        QAbstractButton *open = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            buttons.append(button->text());
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                open = button;
        }
        QVERIFY(open);
        open->click();
    });
    ui.filesWritten(QStringLiteral("ARQUIVO GERADO COM SUCESSO!"), files);

    QCOMPARE(shown, QStringLiteral("ARQUIVO GERADO COM SUCESSO!\n\nArquivos gravados:\n%1\n%2")
                        .arg(QDir::toNativeSeparators(files.at(0)), QDir::toNativeSeparators(files.at(1))));
    QVERIFY2(buttons.contains(QStringLiteral("Abrir pasta")), qPrintable(buttons.join(u'|')));
    QCOMPARE(m_urls.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

void TestFileDialogs::filesInTwoFoldersOfferBoth()
{
    QTemporaryDir usb;
    const QStringList files{m_elsewhere.filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip")),
                            usb.filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip"))};
    WidgetInteraction ui;
    QStringList openers;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QAbstractButton *second = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) != QMessageBox::ActionRole)
                continue;
            openers.append(button->text());
            second = button;
        }
        QVERIFY(second);
        second->click();
    });
    ui.filesWritten(QStringLiteral("Backup bem sucedido !!!"), files);
    QCOMPARE(openers,
             (QStringList{QStringLiteral("Abrir pasta %1").arg(QDir::toNativeSeparators(m_elsewhere.path())),
                          QStringLiteral("Abrir pasta %1").arg(QDir::toNativeSeparators(usb.path()))}));
    QCOMPARE(m_urls.opened, QList<QUrl>{QUrl::fromLocalFile(usb.path())});
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
