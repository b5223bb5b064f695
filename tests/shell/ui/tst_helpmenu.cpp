#include "fixtures.h"
#include "openedurls.h"
#include "scriptedinteraction.h"
#include "shell/ui/tfrmprincipal.h"
#include "shell/ui/tfrmsobre.h"
#include "widgets/windowkeys.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <functional>

using namespace kelm;

class TestHelpMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ajudaHoldsGuideAndAbout();
    void guideOpensWithF1EvenWhileLocked();
    void guideOpensAtThePageOfTheWindowInFront();
    void statusBarShowsTheDataFolder();
    void everyMenuCommandIsNamedInTheGuide();
};

void TestHelpMenu::ajudaHoldsGuideAndAbout()
{
    test::TempDataFolder folder;
    test::ScriptedInteraction ui;
    TfrmPrincipal window(folder.path(), &ui);
    QMenu *ajuda = window.commandAction(QStringLiteral("Ajuda"))->menu();
    QVERIFY(ajuda);
    QStringList captions;
    for (const QAction *action : ajuda->actions())
        captions.append(action->text().remove(u'&'));
    QCOMPARE(captions, (QStringList{QStringLiteral("Guia do usuário"), QStringLiteral("Sobre o KELM")}));
    QCOMPARE(window.commandAction(QStringLiteral("Guia do usuário"))->shortcut(), QKeySequence(Qt::Key_F1));
}

void TestHelpMenu::guideOpensWithF1EvenWhileLocked()
{
    test::TempDataFolder folder;
    test::ScriptedInteraction ui;
    TfrmPrincipal window(folder.path(), &ui);
    test::OpenedUrls opened;

    window.lockMainCommands();
    QVERIFY(!window.commandAction(QStringLiteral("Ajuda"))->isEnabled());
    QAction *guia = window.commandAction(QStringLiteral("Guia do usuário"));
    // Reachable from the window itself, not only through the locked menu.
    QVERIFY(window.actions().contains(guia));
    QVERIFY(guia->isEnabled());
    guia->trigger();

    // Read inside the program, on the guide's first page: no browser is needed.
    QVERIFY(opened.urls.isEmpty());
    auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("guia"));
    QVERIFY(browser);
    QVERIFY(browser->isVisible());
    QCOMPARE(browser->source().fileName().section(u'.', 0, 0), QStringLiteral("index"));
    QVERIFY2(browser->toPlainText().contains(QStringLiteral("KELM")),
             qPrintable(browser->toPlainText().left(200)));
    QVERIFY(ui.messages.isEmpty());
}

// F1 shows the page about the window in front, from the workspace or from a dialog.
void TestHelpMenu::guideOpensAtThePageOfTheWindowInFront()
{
    test::TempDataFolder folder;
    test::ScriptedInteraction ui;
    TfrmPrincipal window(folder.path(), &ui);
    auto *sheets = new QWidget;
    sheets->setWindowTitle(QStringLiteral("FOLHAS DE PAGAMENTO"));
    window.showWorkspaceWindow(WindowKind::Folhas, sheets, false);
    window.commandAction(QStringLiteral("Guia do usuário"))->trigger();
    auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("guia"));
    QVERIFY(browser);
    QCOMPARE(browser->source().fileName().section(u'.', 0, 0), QStringLiteral("folhas"));

    // Over a modal dialog the guide belongs to the dialog, so that it can be read and scrolled.
    QDialog dialog(&window);
    setGuidePage(&dialog, QStringLiteral("fechamento"));
    QString page;
    QTimer::singleShot(0, &dialog, [&] {
        window.commandAction(QStringLiteral("Guia do usuário"))->trigger();
        if (auto *inside = dialog.findChild<QTextBrowser *>(QStringLiteral("guia")))
            page = inside->source().fileName().section(u'.', 0, 0);
        dialog.reject();
    });
    dialog.exec();
    QCOMPARE(page, QStringLiteral("fechamento"));
    QVERIFY(ui.messages.isEmpty());
}

void TestHelpMenu::statusBarShowsTheDataFolder()
{
    test::TempDataFolder folder;
    test::ScriptedInteraction ui;
    TfrmPrincipal window(folder.path(), &ui);
    const auto *label = window.statusBar()->findChild<QLabel *>(QStringLiteral("pastaDados"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(folder.path()));
    QCOMPARE(label->text(), sobre::linhaPastaDados(folder.path()));
}

// A clerk who looks a menu command up in the guide finds it, quoted as the menu shows it.
void TestHelpMenu::everyMenuCommandIsNamedInTheGuide()
{
    QString guide;
    const QDir pages(QStringLiteral(KELM_GUIDE_DIR));
    for (const QString &name : pages.entryList({QStringLiteral("*.md")})) {
        QFile page(pages.filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        guide += QString::fromUtf8(page.readAll()) + u'\n';
    }
    // A caption the text wraps still reads as one.
    guide = guide.simplified();
    QVERIFY(guide.size() > 1000);

    test::TempDataFolder folder;
    test::ScriptedInteraction ui;
    TfrmPrincipal window(folder.path(), &ui);
    QStringList missing;
    const std::function<void(const QList<QAction *> &)> check = [&](const QList<QAction *> &actions) {
        for (const QAction *action : actions) {
            if (action->isSeparator())
                continue;
            QString caption = action->text().remove(u'&');
            caption.remove(QChar(0x2026)); // "…": a dialog follows
            if (!guide.contains(u'"' + caption + u'"'))
                missing.append(caption);
            if (action->menu())
                check(action->menu()->actions());
        }
    };
    check(window.menuBar()->actions());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
