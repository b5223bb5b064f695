#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "openedurls.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "shell/ui/tfrmprincipal.h"
#include "shell/userguide.h"
#include "util/passwordcipher.h"
#include "windowlookup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

using namespace kelm;

// The standard keys over the main window's workspace windows.
class TestWindowKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void f1OpensTheGuidePageOfTheWindow_data();
    void f1OpensTheGuidePageOfTheWindow();
    void f1OverADialogOpensItsPage();
    void ctrlFGoesToTheSearchBox_data();
    void ctrlFGoesToTheSearchBox();
    void ctrlPPrintsTheHistory();
    void everyMenuCommandHasAnIcon();

private:
    void start();
    // The workspace window `command` opens, with the focus inside it.
    QWidget *open(const QString &command);

    std::unique_ptr<test::TempDataFolder> m_folder;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmPrincipal> m_window;
};

void TestWindowKeys::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_ui.clear();
}

void TestWindowKeys::cleanup()
{
    m_window.reset();
    m_ui.verifyAllUsed();
}

void TestWindowKeys::start()
{
    {
        auto dm = m_folder->createDatabase();
        SqlQuery(dm->connection(),
                 QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'ADMINISTRADOR', 0, :s)"))
            .bind({{QStringLiteral("s"), encipherPassword(QStringLiteral("segredo"))}})
            .exec();
    }
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    m_window->setFirstShowingPrompts(
        {[] {
             return std::optional<AcceptedLogin>(
                 {QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"), false});
         },
         [] { return std::optional<QString>(); }});
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    m_window->show();
    QVERIFY(finished.wait());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QWidget *TestWindowKeys::open(const QString &command)
{
    if (command.isEmpty()) {
        m_window->setFocus();
        return m_window.get();
    }
    m_window->commandAction(command)->trigger();
    QMdiSubWindow *frame = m_window->findChild<QMdiArea *>()->activeSubWindow();
    if (!frame)
        return nullptr;
    // Where a person works: the window's list, else the window itself.
    QWidget *focus = frame->widget();
    for (QAbstractItemView *view : frame->widget()->findChildren<QAbstractItemView *>()) {
        if (view->isVisible()) {
            focus = view;
            break;
        }
    }
    focus->setFocus();
    return focus;
}

void TestWindowKeys::f1OpensTheGuidePageOfTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("page");
    // With no window open, the guide opens on its first page.
    QTest::newRow("no window") << QString() << QString();
    QTest::newRow("personnel") << QStringLiteral("Cadastros de Pessoal") << QStringLiteral("cadastros");
    QTest::newRow("payers") << QStringLiteral("PAGADORES") << QStringLiteral("cadastros");
    QTest::newRow("functions") << QStringLiteral("Funções") << QStringLiteral("cadastros");
    QTest::newRow("sheets") << QStringLiteral("Folhas de Pagamento") << QStringLiteral("folhas");
    QTest::newRow("sector") << QStringLiteral("Setor") << QStringLiteral("primeiro-acesso");
    QTest::newRow("users") << QStringLiteral("Gerenciar Usuários") << QStringLiteral("usuarios");
    QTest::newRow("history") << QStringLiteral("Histórico de Operações") << QStringLiteral("usuarios");
    QTest::newRow("consolidator") << QStringLiteral("GERAR ARQUIVO PARA O CONSOLIDADOR")
                                  << QStringLiteral("arquivos");
}

void TestWindowKeys::f1OpensTheGuidePageOfTheWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, page);
    start();
    QWidget *focus = open(command);
    QVERIFY(focus);
    test::OpenedUrls opened;
    QTest::keyClick(focus, Qt::Key_F1);

    // Read inside the program, at the window's page (the first page with none): no browser.
    QVERIFY(opened.urls.isEmpty());
    auto *browser = m_window->findChild<QTextBrowser *>(QStringLiteral("guia"));
    QVERIFY(browser);
    QCOMPARE(browser->source().fileName().section(u'.', 0, 0),
             page.isEmpty() ? QStringLiteral("index") : page);
    QVERIFY(m_ui.messages.isEmpty());
}

void TestWindowKeys::f1OverADialogOpensItsPage()
{
    start();
    test::OpenedUrls opened;
    QString dialogTitle;
    QString page;
    test::whenModalShown([&](QWidget *dialog) {
        dialogTitle = dialog->windowTitle();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_F1);
        // Over a modal dialog the guide belongs to the dialog, so that it can be read.
        if (auto *inside = dialog->findChild<QTextBrowser *>(QStringLiteral("guia")))
            page = inside->source().fileName().section(u'.', 0, 0);
        dialog->close();
    });
    m_window->commandAction(QStringLiteral("BACKUP"))->trigger();

    QCOMPARE(dialogTitle, QStringLiteral("Backup dos dados do sistema"));
    QVERIFY(opened.urls.isEmpty());
    QCOMPARE(page, QStringLiteral("dados-e-backup"));
}

void TestWindowKeys::ctrlFGoesToTheSearchBox_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::newRow("personnel") << QStringLiteral("Cadastros de Pessoal") << QStringLiteral("Localizar");
    QTest::newRow("sheets") << QStringLiteral("Folhas de Pagamento") << QStringLiteral("Localizar");
    QTest::newRow("history") << QStringLiteral("Histórico de Operações") << QStringLiteral("Filtrar");
}

void TestWindowKeys::ctrlFGoesToTheSearchBox()
{
    QFETCH(QString, command);
    QFETCH(QString, box);
    start();
    QWidget *focus = open(command);
    QVERIFY(focus);
    QLineEdit *expected = test::fieldNamed(m_window->findChild<QMdiArea *>()->activeSubWindow(), box);
    QVERIFY(expected);
    expected->setText(QStringLiteral("ANTES"));
    QVERIFY(QApplication::focusWidget() != expected);
    QTest::keySequence(focus, QKeySequence::Find);
    QCOMPARE(QApplication::focusWidget(), expected);
    // What is typed next replaces the old text.
    QCOMPARE(expected->selectedText(), QStringLiteral("ANTES"));
}

void TestWindowKeys::ctrlPPrintsTheHistory()
{
    start();
    QWidget *focus = open(QStringLiteral("Histórico de Operações"));
    QVERIFY(focus);
    QCOMPARE(m_ui.previews, 0);
    QTest::keySequence(focus, QKeySequence::Print);
    QCOMPARE(m_ui.previews, 1);
}

void TestWindowKeys::everyMenuCommandHasAnIcon()
{
    start();
    const std::function<void(const QList<QAction *> &)> check = [&](const QList<QAction *> &actions) {
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
            QVERIFY2(!action->icon().pixmap(16).isNull(), qPrintable(action->text()));
            if (action->menu())
                check(action->menu()->actions());
        }
    };
    for (QAction *menu : m_window->menuBar()->actions())
        check(menu->menu()->actions());
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
