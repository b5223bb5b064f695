#include "fixtures.h"
#include "openedurls.h"
#include "scriptedinteraction.h"
#include "shell/ui/tfrmprincipal.h"
#include "shell/ui/tfrmsobre.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

using namespace kelm;

class TestHelpMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ajudaHoldsGuideAndAbout();
    void guideOpensWithF1EvenWhileLocked();
    void statusBarShowsTheDataFolder();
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

    QCOMPARE(opened.urls.size(), 1);
    QVERIFY(opened.urls.first().isLocalFile());
    QVERIFY2(QFileInfo::exists(opened.urls.first().toLocalFile()),
             qPrintable(opened.urls.first().toString()));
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

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
