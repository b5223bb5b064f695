// Nothing typed is lost: a click into a masked field past what is already typed puts the
// cursor at the first free position, and a field with a length limit names it in its tooltip
// and tells the person when a key or a paste goes over it.
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "registers/tdmcadpessoal.h"
#include "registers/tdmpagador.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "registers/ui/tfrmpagador.h"
#include "reports/rendimentos.h"
#include "reports/ui/relatoriosdialogs.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmlogin.h"
#include "session/ui/tfrmsetor.h"
#include "session/users.h"
#include "windowlookup.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <algorithm>

using namespace kelm;

// QtTest runs every slot, and every data row of a slot, between init and cleanup, so each row gets
// its own temporary database, session, HR directory, window and scripted answers, and nothing
// carries from one row to the next.
class TestTypingGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void clickInTheBlanksThenType_data();
    void clickInTheBlanksThenType();
    void clickInsideTheTypedTextStays();
    void lengthLimitInTheTooltip_data();
    void lengthLimitInTheTooltip();
    void overfillIsTold_data();
    void overfillIsTold();

private:
    // The window named in a data row, shown, with its edit page open where it has one.
    QWidget *open(const QString &window);
    // The field named `caption` of that window, shown and enabled, or null.
    QLineEdit *openField(const QString &window, const QString &caption);

    // Created first in init and reset last in cleanup, so the folder and its database file outlive
    // m_dm, m_hr and the window that use them.
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_hr;
    // Handed to every window as its way to ask and tell; init clears it, and cleanup requires that
    // every scripted answer a row queued was used.
    test::ScriptedInteraction m_ui;
    // Owns the window from open; overfillIsTold may release it into a local QMainWindow, which
    // then deletes it, leaving this null for cleanup.
    std::unique_ptr<QWidget> m_window;
};

void TestTypingGuard::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"));
    m_hr = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_ui.clear();
    // A tooltip left by the previous row would break the !isVisible check in overfillIsTold or let
    // a QToolTip::text comparison see old text; QTRY_VERIFY keeps processing events until the hide
    // has taken effect.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestTypingGuard::cleanup()
{
    // Reverse order of init: the window holds references to m_dm, m_hr and m_ui, and m_hr was
    // built over m_dm's connection, so each goes before what it uses; verifyAllUsed runs once the
    // window is gone.
    m_window.reset();
    m_hr.reset();
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

// Any name not listed, such as "relatorio", opens the income-by-CPF report parameters. Windows
// with an edit page get "Adicionar" pressed with Space so the blank record's fields show; setor,
// login and the report show their fields at once. Returns null when the window does not become
// active, since the key clicks need it active.
QWidget *TestTypingGuard::open(const QString &window)
{
    bool editPage = true;
    if (window == u"pessoal") {
        m_window = std::make_unique<TfrmCadPessoal>(*m_dm, *m_hr, m_ui);
    } else if (window == u"pagador") {
        m_window = std::make_unique<TfrmPagador>(*m_dm, m_ui);
    } else if (window == u"folha") {
        m_window = std::make_unique<TfrmFolhaPag>(*m_dm, m_ui);
    } else if (window == u"setor") {
        m_window = std::make_unique<TfrmSetor>(*m_dm, m_ui);
        editPage = false;
    } else if (window == u"login") {
        m_window = std::make_unique<TfrmLogin>(*m_dm, m_ui);
        editPage = false;
    } else {
        m_window = std::make_unique<TfrmParametrosCpfAno>(*m_dm, m_ui,
                                                          TfrmParametrosCpfAno::Relatorio::RendimentosCpf);
        editPage = false;
    }
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return nullptr;
    if (editPage)
        QTest::keyClick(test::buttonNamed(m_window.get(), QStringLiteral("Adicionar")), Qt::Key_Space);
    return m_window.get();
}

QLineEdit *TestTypingGuard::openField(const QString &window, const QString &caption)
{
    QWidget *root = open(window);
    QLineEdit *edit = root ? test::fieldNamed(root, caption) : nullptr;
    // A hidden or disabled field counts as not found, so the QVERIFY2 in each test names the
    // caption instead of typing into a field a person could not reach.
    return edit && edit->isVisible() && edit->isEnabled() ? edit : nullptr;
}

namespace
{

// Empties the field as a person does: select all, delete.
void clearByKeys(QLineEdit *edit)
{
    // In a masked field the delete leaves the separators and blank characters, so displayText
    // keeps the mask's full length for the click that follows.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
}

// A click where the character at `position` is drawn; the cursor starts elsewhere.
void clickAtCharacter(QLineEdit *edit, int position)
{
    // The cursor is set to `position` only to read, through the input-method query, where that
    // character is drawn; putting it back at 0 means the cursor's final place comes from the click
    // alone.
    edit->setCursorPosition(position);
    const QPoint there = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    edit->setCursorPosition(0);
    QTest::mouseClick(edit, Qt::LeftButton, {}, there);
}

} // namespace

void TestTypingGuard::clickInTheBlanksThenType_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Rows type only digits and the mask adds the separators; with nothing typed, the digits must
    // still start at the first position or some would not fit.
    QTest::newRow("CPF") << "pessoal" << CampoCpf << "52998224725"
                         << "529.982.247-25";
    QTest::newRow("CPF of a report") << "relatorio" << CampoCpfRendimentos << "52998224725"
                                     << "529.982.247-25";
    QTest::newRow("CNPJ") << "pagador" << CampoPagador::Cnpj << "04252011000110"
                          << "04.252.011/0001-10";
    QTest::newRow("CEP of a payer") << "pagador" << CampoPagador::Cep << "24020000"
                                    << "24020-000";
    QTest::newRow("CEP of a person") << "pessoal" << CampoCep << "20011000"
                                     << "20011-000";
    QTest::newRow("date") << "folha" << CampoDtInicial << "01062024"
                          << "01/06/2024";
    QTest::newRow("phone") << "setor"
                           << "Telefone do Setor"
                           << "61987654321"
                           << "(61) 98765-4321";
}

void TestTypingGuard::clickInTheBlanksThenType()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit *edit = openField(window, caption);
    QVERIFY2(edit, qPrintable(caption));
    clearByKeys(edit);

    // Half way along the mask's characters, where the blanks are.
    clickAtCharacter(edit, int(edit->displayText().size() / 2));
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->displayText(), shown);
}

// A click inside what is already typed stays where it falls: position 4 lies within the seven
// digits "5299822", shown as "529.982.2", so it must not be moved.
void TestTypingGuard::clickInsideTheTypedTextStays()
{
    QLineEdit *edit = openField(QStringLiteral("relatorio"), CampoCpfRendimentos);
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("5299822"));
    // On the "9" after the first dot: a correction there replaces it.
    clickAtCharacter(edit, 4);
    QCOMPARE(edit->cursorPosition(), 4);
    QTest::keyClicks(edit, QStringLiteral("8"));
    // The "8" replaces the "9" at position 4; text() keeps the mask's separators, including the
    // "-" after the empty places, but leaves out the blanks.
    QCOMPARE(edit->text(), QStringLiteral("529.882.2-"));
}

// Each tooltip is the field's own text followed by a line naming its limit; the sheet name has no
// own text, so only the limit line is expected.
void TestTypingGuard::lengthLimitInTheTooltip_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("sector name") << "setor"
                                 << "Nome do Setor"
                                 << "Nome do Setor Utilizador deste sistema.\nMáximo de 100 caracteres.";
    QTest::newRow("user") << "login" << CampoUsuario << "Nome do Usuário\nMáximo de 25 caracteres.";
    QTest::newRow("sheet name") << "folha" << CampoNomeFolha << "Máximo de 100 caracteres.";
}

void TestTypingGuard::lengthLimitInTheTooltip()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    QLineEdit *edit = openField(window, caption);
    QVERIFY2(edit, qPrintable(caption));
    const QPoint inside = edit->rect().center();
    // Sending the help event by hand asks the field for its tooltip at once, without a hover and
    // its delay; QToolTip::text then holds what was shown.
    QHelpEvent help(QEvent::ToolTip, inside, edit->mapToGlobal(inside));
    QApplication::sendEvent(edit, &help);
    QCOMPARE(QToolTip::text(), tooltip);
}

// Each field is overfilled in all three ways; mainWindow rows put the field in a main window so
// the notice is also checked in its status bar.
void TestTypingGuard::overfillIsTold_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("how"); // typed, pasted by key or from the field's menu
    QTest::addColumn<bool>("mainWindow");
    QTest::newRow("typed, sector name in the main window") << "setor"
                                                           << "Nome do Setor" << 100 << "typed" << true;
    QTest::newRow("pasted, sector name in the main window") << "setor"
                                                            << "Nome do Setor" << 100 << "paste key" << true;
    QTest::newRow("pasted from the menu, sector name") << "setor"
                                                       << "Nome do Setor" << 100 << "paste menu" << true;
    QTest::newRow("typed, user at log-in") << "login" << CampoUsuario << 25 << "typed" << false;
    QTest::newRow("pasted, user at log-in") << "login" << CampoUsuario << 25 << "paste key" << false;
    QTest::newRow("pasted from the menu, user at log-in")
        << "login" << CampoUsuario << 25 << "paste menu" << false;
}

void TestTypingGuard::overfillIsTold()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(int, limit);
    QFETCH(QString, how);
    QFETCH(bool, mainWindow);
    QLineEdit *edit = openField(window, caption);
    QVERIFY2(edit, qPrintable(caption));
    // Declared in every row but used only when mainWindow is true; releasing m_window hands the
    // window to host, which deletes it when this function returns.
    QMainWindow host;
    if (mainWindow) {
        host.setCentralWidget(m_window.release());
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
    }
    clearByKeys(edit);
    // Three short of the limit, so the four characters of "wxyz" overfill by one: for 100 the
    // field gets 97 "k" plus "wxy", exactly 100, and the "z" is dropped.
    const QString full(limit - 3, u'k');
    QTest::keyClicks(edit, full);
    QVERIFY(!QToolTip::isVisible());

    const QString overflow = QStringLiteral("wxyz");
    if (how == u"paste key") {
        QGuiApplication::clipboard()->setText(overflow);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (how == u"paste menu") {
        QGuiApplication::clipboard()->setText(overflow);
        const QPoint inside = edit->rect().center();
        // The context-menu event opens the field's menu, which becomes the active popup.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inside, edit->mapToGlobal(inside));
        QApplication::sendEvent(edit, &menuEvent);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu's paste command, named in the menu with its Ctrl+V.
        const QString keys = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        const auto actions = menu->actions();
        const auto paste = std::find_if(actions.cbegin(), actions.cend(),
                                        [&](const QAction *a) { return a->text().endsWith(keys); });
        QVERIFY(paste != actions.cend());
        (*paste)->trigger();
        menu->close();
    } else {
        QTest::keyClicks(edit, overflow);
    }
    // What fitted is kept; the person is told about the rest.
    QCOMPARE(edit->text().size(), limit);
    // Compared in lower case, so a field that changes the case of what it receives still passes.
    QCOMPARE(edit->text().right(3).toLower(), QStringLiteral("wxy"));
    const QString notice =
        QStringLiteral("Este campo aceita no máximo %1 caracteres; o excedente não foi incluído.").arg(limit);
    // The same notice must show as the field's tooltip and, in main-window rows, in the host's
    // status bar.
    QCOMPARE(QToolTip::text(), notice);
    if (mainWindow)
        QCOMPARE(host.statusBar()->currentMessage(), notice);
}

// QTEST_MAIN builds the application and runs each slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestTypingGuard)
#include "tst_typingguard.moc"
