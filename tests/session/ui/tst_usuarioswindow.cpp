/*
 * Exercises the TfrmUsuarios window, which lists users in a grid on tab 0 and edits one row at a
 * time on tab 1. init builds a fresh database holding maria, not blocked, and pedro, ADMINISTRADOR
 * and blocked, next to the ADMINISTRADOR row the database already has; it then opens and activates
 * the window. Every test drives the window through button captions and key and mouse clicks. It
 * reads the outcome from the grid, the stored rows and the messages recorded by m_ui. Answers to
 * confirm questions are queued in m_ui.confirmAnswers before the click that asks them. The tests
 * pin down the order of the save checks, the defaults of new rows, which commands are refused and
 * how leaving or closing treats a row still in editing.
 */
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmusuarios.h"
#include "session/users.h"
#include "util/passwordcipher.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace kelm;
using Messages = QList<test::ScriptedInteraction::Message>;

namespace
{

// Expected texts shared by several tests; when both apply, idLength is reported and nameMissing is
// not.
const QString idLength = QStringLiteral("O ID de Usuário deve ter entre 5 e 25 caracteres.");
const QString nameMissing = QStringLiteral("Forneça o Nome do Usuario.");
const QString saveQuestion = QStringLiteral("Deseja salvar as alterações?");

// One stored row as "id | nome | nivel | bloqueado".
QStringList storedUsers(TdmPrincipal &dm)
{
    // Ordered by id so two reads of an unchanged table compare equal; bloqueado_usuario comes out
    // as stored, 0 or 1, unlike the grid's Sim and Não.
    SqlQuery query(dm.connection(),
                   QStringLiteral("SELECT id_usuario || ' | ' || nome_usuario || ' | ' || "
                                  "nivel_nivelacesso || ' | ' || bloqueado_usuario FROM tbl_usuario "
                                  "ORDER BY id_usuario"));
    query.exec();
    QStringList all;
    while (query.next())
        all.append(query.value(0).toString());
    return all;
}

} // namespace

class TestUsuariosWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void gridShowsTheUsers();
    void addChecksInOrder_data();
    void addChecksInOrder();
    void newUserGetsDefaultsAndLogsInWithEmptyPassword();
    void editAndSave();
    void cancelarDiscards();
    void novoSavesAndStartsAnother();
    void administratorIsProtected_data();
    void administratorIsProtected();
    void deleteAsks_data();
    void deleteAsks();
    void openingARow_data();
    void openingARow();
    void buttonsFollowTheEditing_data();
    void buttonsFollowTheEditing();
    void leavingTheEditPageByItsTab_data();
    void leavingTheEditPageByItsTab();
    void refusesSilentlyToCloseOnTheEditPage();
    void closingWithARowInEditing_data();
    void closingWithARowInEditing();

private:
    // findChild takes the first widget of each type under the window; tab 0 is the grid and tab 1
    // the edit page, as onEditPage assumes.
    QTabWidget *pages() const { return m_window->findChild<QTabWidget *>(); }
    QTableWidget *grid() const { return m_window->findChild<QTableWidget *>(); }
    QLineEdit *field(const QString &caption) const { return test::fieldNamed(m_window.get(), caption); }
    QAbstractButton *button(const QString &caption) const
    {
        return test::buttonNamed(m_window.get(), caption);
    }
    void click(const QString &caption) { test::click(m_window.get(), caption); }
    void selectUser(const QString &id);
    void showGridTab();
    void clickBlocked();
    bool onEditPage() const { return pages()->currentIndex() == 1; }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    // A plain member that lives as long as the test object, which QtTest reuses for every test
    // function, hence the clear() in init.
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmUsuarios> m_window;
};

void TestUsuariosWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA SILVA', 'USUÁRIO', 0, :s), "
                            "('pedro', 'PEDRO', 'ADMINISTRADOR', 1, :s)"))
        .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
        .exec();
    // Empties the messages left by the previous test function.
    m_ui.clear();
    m_window = std::make_unique<TfrmUsuarios>(*m_dm, m_ui);
    m_window->show();
    m_window->activateWindow();
    // Waiting for activation, not just exposure, lets focusWidget() and the key clicks reach the
    // window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestUsuariosWindow::cleanup()
{
    // The window goes first, since it was built on m_dm and m_ui; verifyAllUsed runs last, after
    // the window's own teardown.
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestUsuariosWindow::selectUser(const QString &id)
{
    // Exact match against every column, not only the id column; the first hit's row becomes
    // current, at column 0.
    const auto found = grid()->findItems(id, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(id));
    grid()->setCurrentCell(found.first()->row(), 0);
}

void TestUsuariosWindow::showGridTab()
{
    QTabBar *tabs = pages()->findChild<QTabBar *>();
    // Clicks the tab itself, the way a user leaves the edit page, rather than setting the index,
    // so the tests see the window's own response to that tab change.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QVERIFY(!onEditPage());
}

void TestUsuariosWindow::clickBlocked()
{
    // On the box itself: the check box row is wider than its box and caption.
    auto *box = test::fieldNamed<QCheckBox>(m_window.get(), CampoAcessoBloqueado);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

void TestUsuariosWindow::gridShowsTheUsers()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("CADASTRO DE USUÁRIOS"));
    QCOMPARE(pages()->tabText(0), QStringLiteral("Grade de Usuários"));
    QStringList headers;
    for (int column = 0; column < grid()->columnCount(); ++column)
        headers.append(grid()->horizontalHeaderItem(column)->text());
    QCOMPARE(headers, (QStringList{QStringLiteral("Usuário"), QStringLiteral("Nome Completo"),
                                   QStringLiteral("Nível de Acesso"), QStringLiteral("Bloqueado?")}));
    QStringList rows;
    for (int row = 0; row < grid()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid()->columnCount(); ++column)
            cells.append(grid()->item(row, column)->text());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    // Stored 0 and 1 appear as Não and Sim; the ADMINISTRADOR row comes from createDatabase, not
    // from init.
    QCOMPARE(rows,
             (QStringList{QStringLiteral("ADMINISTRADOR | ADMINISTRADOR DO SISTEMA | ADMINISTRADOR | Não"),
                          QStringLiteral("maria | MARIA SILVA | USUÁRIO | Não"),
                          QStringLiteral("pedro | PEDRO | ADMINISTRADOR | Sim")}));
    // Cells cannot be edited in place.
    QVERIFY(grid()->editTriggers() == QAbstractItemView::NoEditTriggers);
    // The edit page is reached only through the commands.
    QVERIFY(!pages()->isTabEnabled(1));
}

void TestUsuariosWindow::addChecksInOrder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // "ana" has 3 characters, below 5; with an empty name it still gets only idLength, so the id
    // is checked first. "anabel" passes the length and then fails on the empty name.
    QTest::newRow("short id") << QStringLiteral("ana") << QStringLiteral("ANA") << idLength << CampoUsuario;
    QTest::newRow("short id before empty name")
        << QStringLiteral("ana") << QString() << idLength << CampoUsuario;
    QTest::newRow("empty name") << QStringLiteral("anabel") << QString() << nameMissing << CampoNomeCompleto;
    // The id field lowercases what is typed, so "MARIA" arrives as maria and collides with the
    // stored user.
    QTest::newRow("id of another user in other case")
        << QStringLiteral("MARIA") << QStringLiteral("OUTRA MARIA")
        << QStringLiteral("Já existe um usuário com este ID.") << CampoUsuario;
}

void TestUsuariosWindow::addChecksInOrder()
{
    QFETCH(QString, id);
    QFETCH(QString, nome);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const QStringList before = storedUsers(*m_dm);

    click(QStringLiteral("Adicionar"));
    QVERIFY(onEditPage());
    // Adicionar opens the edit page with focus in the id field.
    QCOMPARE(m_window->focusWidget(), field(CampoUsuario));
    QTest::keyClicks(field(CampoUsuario), id);
    QTest::keyClicks(field(CampoNomeCompleto), nome);
    click(QStringLiteral("Salvar"));

    // Exactly one error per refused save, and focus moves to the field that check concerns.
    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"), message}}));
    QVERIFY(onEditPage());
    QCOMPARE(m_window->focusWidget(), field(focus));
    QCOMPARE(storedUsers(*m_dm), before);
    // The row stays in editing with what was typed.
    QCOMPARE(field(CampoUsuario)->text(), id.toLower());
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());
}

void TestUsuariosWindow::newUserGetsDefaultsAndLogsInWithEmptyPassword()
{
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(CampoUsuario), QStringLiteral("Joana"));
    QTest::keyClicks(field(CampoNomeCompleto), QStringLiteral("Joana d'Arc"));
    // The id field lowercases and the name field uppercases as the text is typed.
    QCOMPARE(field(CampoUsuario)->text(), QStringLiteral("joana"));
    QCOMPARE(field(CampoNomeCompleto)->text(), QStringLiteral("JOANA D'ARC"));
    click(QStringLiteral("Salvar"));

    QCOMPARE(m_ui.messages, Messages());
    QVERIFY(!onEditPage());
    // A new row takes USUÁRIO and not blocked (0) by default, and the grid's current row moves
    // onto it.
    QVERIFY(storedUsers(*m_dm).contains(QStringLiteral("joana | JOANA D'ARC | USUÁRIO | 0")));
    QCOMPARE(grid()->item(grid()->currentRow(), 0)->text(), QStringLiteral("joana"));
    QCOMPARE(grid()->item(grid()->currentRow(), 2)->text(), NivelUsuario);

    // The new user can log in with an empty password, and the result marks the password as empty.
    const LoginResult login = attemptLogin(*m_dm, QStringLiteral("joana"), QString(), m_ui);
    QVERIFY(login.accepted);
    QVERIFY(login.emptyPassword);
}

void TestUsuariosWindow::editAndSave()
{
    selectUser(QStringLiteral("maria"));
    click(QStringLiteral("Editar"));
    QVERIFY(onEditPage());
    QCOMPARE(field(CampoNomeCompleto)->text(), QStringLiteral("MARIA SILVA"));
    auto *level = test::fieldNamed<QComboBox>(m_window.get(), CampoNivelAcesso);
    QCOMPARE(level->currentText(), NivelUsuario);
    // Only two levels are offered.
    QCOMPARE(level->count(), 2);

    field(CampoNomeCompleto)->selectAll();
    QTest::keyClicks(field(CampoNomeCompleto), QStringLiteral("Maria Souza"));
    // The levels are listed in order: one up from USUÁRIO is ADMINISTRADOR.
    QTest::keyClick(level, Qt::Key_Up);
    // Toggles maria from not blocked to blocked; the grid then shows Sim.
    clickBlocked();
    click(QStringLiteral("Salvar"));

    QVERIFY(!onEditPage());
    QVERIFY(storedUsers(*m_dm).contains(QStringLiteral("maria | MARIA SOUZA | ADMINISTRADOR | 1")));
    QCOMPARE(grid()->item(grid()->currentRow(), 3)->text(), QStringLiteral("Sim"));
    // Editing never touches the password.
    QVERIFY(
        attemptLogin(*m_dm, QStringLiteral("maria"), QStringLiteral("segredo"), m_ui).accessLevel.isEmpty());
}

void TestUsuariosWindow::cancelarDiscards()
{
    const QStringList before = storedUsers(*m_dm);
    selectUser(QStringLiteral("maria"));
    click(QStringLiteral("Editar"));
    // Appending to the name makes the row changed; Cancelar still discards it without a question.
    QTest::keyClicks(field(CampoNomeCompleto), QStringLiteral(" JR"));
    click(QStringLiteral("Cancelar"));
    QVERIFY(!onEditPage());
    QCOMPARE(storedUsers(*m_dm), before);
    QCOMPARE(m_ui.messages, Messages());
}

void TestUsuariosWindow::novoSavesAndStartsAnother()
{
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(CampoUsuario), QStringLiteral("carla"));
    QTest::keyClicks(field(CampoNomeCompleto), QStringLiteral("carla"));
    // Novo saves the row first: the typed "carla" is stored as CARLA with the defaults, and then a
    // blank new row opens.
    click(QStringLiteral("Novo"));

    QVERIFY(storedUsers(*m_dm).contains(QStringLiteral("carla | CARLA | USUÁRIO | 0")));
    QVERIFY(onEditPage());
    QCOMPARE(field(CampoUsuario)->text(), QString());
    QCOMPARE(field(CampoNomeCompleto)->text(), QString());
    QCOMPARE(m_window->focusWidget(), field(CampoUsuario));
    // A new row counts as editing from the start, so Salvar is enabled before anything is typed.
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());

    // A refused check keeps the row that failed.
    QTest::keyClicks(field(CampoUsuario), QStringLiteral("bia"));
    // "bia" has 3 characters and the name is empty, yet only the id error comes; the message and
    // the typed text both stay.
    click(QStringLiteral("Novo"));
    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"), idLength}}));
    QCOMPARE(field(CampoUsuario)->text(), QStringLiteral("bia"));
}

void TestUsuariosWindow::administratorIsProtected_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("Editar") << QStringLiteral("Editar")
                            << QStringLiteral("Você não pode editar o usuário ADMINISTRADOR.");
    QTest::newRow("Excluir") << QStringLiteral("Excluir")
                             << QStringLiteral("Você não pode excluir o usuário ADMINISTRADOR.");
}

void TestUsuariosWindow::administratorIsProtected()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    const QStringList before = storedUsers(*m_dm);
    selectUser(QStringLiteral("ADMINISTRADOR"));
    // Both commands are refused on this row with their own error, before any page change or
    // question.
    click(command);
    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"), message}}));
    QVERIFY(!onEditPage());
    QCOMPARE(storedUsers(*m_dm), before);
}

void TestUsuariosWindow::deleteAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Sim") << true;
    QTest::newRow("Não") << false;
}

void TestUsuariosWindow::deleteAsks()
{
    QFETCH(bool, answer);
    // Queued before the click, since the window takes the answer while it handles Excluir.
    m_ui.confirmAnswers.enqueue(answer);
    selectUser(QStringLiteral("maria"));
    click(QStringLiteral("Excluir"));
    QCOMPARE(m_ui.messages,
             (Messages{{QStringLiteral("confirm"), QStringLiteral("Confirma exclusão do usuário?")}}));
    // The " |" after the id keeps the match on the id column.
    const bool stillThere = storedUsers(*m_dm).join(u'\n').contains(QStringLiteral("maria |"));
    QCOMPARE(stillThere, !answer);
    // The grid starts with 3 rows; removing maria leaves 2.
    QCOMPARE(grid()->rowCount(), answer ? 2 : 3);
}

void TestUsuariosWindow::openingARow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Editar") << QStringLiteral("Editar");
    QTest::newRow("double click") << QStringLiteral("double click");
    QTest::newRow("Enter") << QStringLiteral("Enter");
}

void TestUsuariosWindow::openingARow()
{
    QFETCH(QString, how);
    selectUser(QStringLiteral("pedro"));
    if (how == QStringLiteral("Editar")) {
        click(how);
    } else if (how == QStringLiteral("Enter")) {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Return);
    } else {
        // Column 1 of the current row, so both clicks land on pedro's row.
        const QRect cell = grid()->visualRect(grid()->model()->index(grid()->currentRow(), 1));
        // A person's double click starts with a click.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVERIFY(onEditPage());
    QCOMPARE(field(CampoUsuario)->text(), QStringLiteral("pedro"));
    QCOMPARE(test::fieldNamed<QComboBox>(m_window.get(), CampoNivelAcesso)->currentText(),
             NivelAdministrador);
    // pedro is stored blocked, so the box opens checked.
    QVERIFY(test::fieldNamed<QCheckBox>(m_window.get(), CampoAcessoBloqueado)->isChecked());
    QCOMPARE(m_window->focusWidget(), field(CampoUsuario));
    QCOMPARE(m_ui.messages, Messages());
}

void TestUsuariosWindow::buttonsFollowTheEditing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("editing");
    // Opening a row without changes is not editing; typing, clicking the box or adding a row is.
    QTest::newRow("row opened, nothing changed") << QString() << false;
    QTest::newRow("name typed") << QStringLiteral("type") << true;
    QTest::newRow("check box clicked") << QStringLiteral("check") << true;
    QTest::newRow("new row") << QStringLiteral("add") << true;
}

void TestUsuariosWindow::buttonsFollowTheEditing()
{
    QFETCH(QString, action);
    QFETCH(bool, editing);
    if (action == QStringLiteral("add")) {
        click(QStringLiteral("Adicionar"));
    } else {
        selectUser(QStringLiteral("maria"));
        click(QStringLiteral("Editar"));
        if (action == QStringLiteral("type"))
            QTest::keyClicks(field(CampoNomeCompleto), QStringLiteral("X"));
        else if (action == QStringLiteral("check"))
            clickBlocked();
    }
    QVERIFY(onEditPage());
    // Salvar and Cancelar follow the editing state, Fechar does the opposite, and Novo stays
    // enabled either way.
    QCOMPARE(button(QStringLiteral("Salvar"))->isEnabled(), editing);
    QCOMPARE(button(QStringLiteral("Cancelar"))->isEnabled(), editing);
    QCOMPARE(button(QStringLiteral("Fechar"))->isEnabled(), !editing);
    QVERIFY(button(QStringLiteral("Novo"))->isEnabled());

    if (!editing) {
        // The edit page's Fechar goes back to the grid.
        click(QStringLiteral("Fechar"));
        QVERIFY(!onEditPage());
        QVERIFY(m_window->isVisible());
    }
}

void TestUsuariosWindow::leavingTheEditPageByItsTab_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("unchanged row is let go") << false;
    QTest::newRow("changed row waits") << true;
}

void TestUsuariosWindow::leavingTheEditPageByItsTab()
{
    QFETCH(bool, changed);
    selectUser(QStringLiteral("maria"));
    click(QStringLiteral("Editar"));
    if (changed)
        QTest::keyClicks(field(CampoNomeCompleto), QStringLiteral(" JR"));
    showGridTab();

    // An unchanged row is let go: the edit tab is disabled again and the grid commands return. A
    // changed row keeps the edit tab enabled and locks the grid, Adicionar and Excluir until the
    // row is saved or discarded.
    QCOMPARE(pages()->isTabEnabled(1), changed);
    QCOMPARE(button(QStringLiteral("Adicionar"))->isEnabled(), !changed);
    QCOMPARE(button(QStringLiteral("Excluir"))->isEnabled(), !changed);
    QCOMPARE(grid()->isEnabled(), !changed);
    if (changed) {
        // Editar goes back to the waiting row, as it was left.
        click(QStringLiteral("Editar"));
        QVERIFY(onEditPage());
        QCOMPARE(field(CampoNomeCompleto)->text(), QStringLiteral("MARIA SILVA JR"));
        QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());
    }
    // Neither way asks anything.
    QCOMPARE(m_ui.messages, Messages());
}

void TestUsuariosWindow::refusesSilentlyToCloseOnTheEditPage()
{
    selectUser(QStringLiteral("maria"));
    click(QStringLiteral("Editar"));
    // close() returns false on the edit page even for an unchanged row, and no question is asked.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_ui.messages, Messages());
}

void TestUsuariosWindow::closingWithARowInEditing_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("Sim saves") << QStringLiteral("MARIA NOVA") << true << true
                               << QStringLiteral("maria | MARIA NOVA | USUÁRIO | 0")
                               << QStringList{saveQuestion};
    QTest::newRow("Não discards") << QStringLiteral("MARIA NOVA") << false << true
                                  << QStringLiteral("maria | MARIA SILVA | USUÁRIO | 0")
                                  << QStringList{saveQuestion};
    // The empty name passes the question but fails the save check, so the window stays open and
    // maria keeps her stored name.
    QTest::newRow("Sim with a refused check stays")
        << QString() << true << false << QStringLiteral("maria | MARIA SILVA | USUÁRIO | 0")
        << QStringList{saveQuestion, nameMissing};
}

void TestUsuariosWindow::closingWithARowInEditing()
{
    QFETCH(QString, nome);
    QFETCH(bool, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    QFETCH(QStringList, messages);

    selectUser(QStringLiteral("maria"));
    click(QStringLiteral("Editar"));
    field(CampoNomeCompleto)->selectAll();
    // The field is cleared before nome is typed; with an empty nome the row still counts as
    // changed, since the delete alone changed it.
    QTest::keyClick(field(CampoNomeCompleto), Qt::Key_Delete);
    QTest::keyClicks(field(CampoNomeCompleto), nome);
    // Going to the grid leaves the changed row waiting, so Fechar on the grid page asks whether to
    // save.
    showGridTab();
    // One answer covers the save question; the later error in the refused row needs none.
    m_ui.confirmAnswers.enqueue(answer);
    click(QStringLiteral("Fechar"));

    // texts() compares only the texts, so the question and then the error are checked in order,
    // whatever their kind.
    QCOMPARE(m_ui.texts(), messages);
    QCOMPARE(m_window->isVisible(), !closed);
    QVERIFY(storedUsers(*m_dm).contains(stored));
    // A refused save brings back the edit page with focus on the field that failed.
    if (!closed) {
        QVERIFY(onEditPage());
        QCOMPARE(m_window->focusWidget(), field(CampoNomeCompleto));
    }
}

QTEST_MAIN(TestUsuariosWindow)
#include "tst_usuarioswindow.moc"
