/*
 * Qt Test suite for the functions and projects register windows, which share the RegisterWindow
 * base and so share these tests. A Kind value picks each window's table, name column, name caption
 * and insertion order, and addBothKinds doubles a data row for the two windows. init seeds one
 * extra row in each table beside a protected seeded row. open builds the chosen window after
 * clearing recorded messages, and storedNames reads the table directly so each test can compare
 * the database with the list shown. The tests cover listing, the protected first row, adding,
 * Novo, validation, the editing button states, deletion with confirmation and closing.
 */
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "registers/tdmfuncao.h"
#include "registers/tdmprojeto.h"
#include "registers/ui/tfrmfuncao.h"
#include "registers/ui/tfrmprojeto.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "windowlookup.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

using namespace kelm;
using Messages = QList<test::ScriptedInteraction::Message>;

// The functions and projects windows are built the same way; most tests run on both.
enum class Kind { Funcao, Projeto };
// Registers Kind with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Kind)

namespace
{

QString nameCaption(Kind kind)
{
    // Each window's caption for its name field, used to find the field with fieldNamed.
    return kind == Kind::Funcao ? CampoFuncao::Nome : CampoProjeto::Nome;
}

QString table(Kind kind)
{
    return kind == Kind::Funcao ? QStringLiteral("tbl_funcao") : QStringLiteral("tbl_projeto");
}

QString nameColumn(Kind kind)
{
    return kind == Kind::Funcao ? QStringLiteral("nome_funcao") : QStringLiteral("nome_projeto");
}

// The order rows were written in: functions are kept by rowid (a column of that name on the
// server), projects by their auto-numbered key.
QString insertionOrder(Kind kind)
{
    return kind == Kind::Funcao ? QStringLiteral("rowid") : QStringLiteral("cod_projeto");
}

// Names in insertion order, read directly from the table; used to prove that a refused action
// wrote nothing.
QStringList storedNames(TdmPrincipal &dm, Kind kind)
{
    // Only fixed table and column names from the helpers above are put into the SQL text.
    SqlQuery query(dm.connection(), QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                        .arg(nameColumn(kind), table(kind), insertionOrder(kind)));
    query.exec();
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Adds one row per window, with a "(funções)" or "(projetos)" suffix. The caller must already have
// added the "kind" column.
void addBothKinds(const char *name)
{
    QTest::addRow("%s (funções)", name) << Kind::Funcao;
    QTest::addRow("%s (projetos)", name) << Kind::Projeto;
}

} // namespace

class TestFuncaoProjetoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listShowsTheTable_data();
    void listShowsTheTable();
    void protectedRow_data();
    void protectedRow();
    void mixedCaseIsNotProtected_data();
    void mixedCaseIsNotProtected();
    void newFunctionIsListedWithItsValue();
    void newProjectGetsItsCode();
    void emptyProjectNameIsRefused_data();
    void emptyProjectNameIsRefused();
    void unreadableValueIsRefused();
    void untouchedValueKeepsItsDecimals();
    void novoWritesAndStartsAnother_data();
    void novoWritesAndStartsAnother();
    void buttonsFollowTheEditing_data();
    void buttonsFollowTheEditing();
    void deleteAsks_data();
    void deleteAsks();
    void deleteOfARowInUseIsRefused_data();
    void deleteOfARowInUseIsRefused();
    void emptyListIgnoresCommands_data();
    void emptyListIgnoresCommands();
    void closing_data();
    void closing();

private:
    void open(Kind kind);
    void selectRow(const QString &name);
    QLineEdit *field(const QString &caption) const { return test::fieldNamed(m_window.get(), caption); }
    QTableWidget *list() const { return m_window->findChild<QTableWidget *>(); }
    QAbstractButton *button(const QString &caption) const
    {
        return test::buttonNamed(m_window.get(), caption);
    }
    void click(const QString &caption) { test::click(m_window.get(), caption); }
    QStringList listRows() const;

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    // Held as the base type, so every helper and assertion works on either window.
    std::unique_ptr<RegisterWindow> m_window;
};

// Runs before every test. Each table then has two rows: a protected seeded row in position 0 and
// the row inserted here in position 1.
void TestFuncaoProjetoWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    // Beside the seeded "NENHUMA" and "OUTROS PROJETOS".
    execSql(m_dm->connection(),
            QStringLiteral("INSERT INTO tbl_funcao (cod_funcao, nome_funcao, unidade_funcao, "
                           "valorunidade_funcao, descricao_funcao) VALUES "
                           "(1, 'CONSULTA', 'HORA', 1500000, 'Consulta médica')"));
    // No code is given, so the project is auto-numbered 2 after OUTROS PROJETOS's 1.
    execSql(m_dm->connection(), QStringLiteral("INSERT INTO tbl_projeto (nome_projeto, descricao_projeto) "
                                               "VALUES ('SAÚDE DA FAMÍLIA', 'Programa')"));
}

void TestFuncaoProjetoWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestFuncaoProjetoWindow::open(Kind kind)
{
    // Messages from the previous window or from setup are dropped before the new window starts.
    m_ui.clear();
    if (kind == Kind::Funcao)
        m_window = std::make_unique<TfrmFuncao>(*m_dm, m_ui);
    else
        m_window = std::make_unique<TfrmProjeto>(*m_dm, m_ui);
    m_window->show();
    m_window->activateWindow();
    // Focus comparisons rely on the window being active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFuncaoProjetoWindow::selectRow(const QString &name)
{
    // Exact match on any cell; the row of the first hit becomes current, at column 0.
    const auto found = list()->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    list()->setCurrentCell(found.first()->row(), 0);
}

// One string per row with cells joined by " | ", the form the data rows use. Every cell must hold
// an item.
QStringList TestFuncaoProjetoWindow::listRows() const
{
    QStringList rows;
    for (int row = 0; row < list()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list()->columnCount(); ++column)
            cells.append(list()->item(row, column)->text());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

void TestFuncaoProjetoWindow::listShowsTheTable_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("funções") << Kind::Funcao << "FUNÇÕES"
                             << QStringList{"Função", "Unidade", "Valor da Unidade"}
                             << QStringList{"NENHUMA | UNIDADE | R$ 0,00", "CONSULTA | HORA | R$ 150,00"};
    QTest::newRow("projetos") << Kind::Projeto << "PROJETOS" << QStringList{"Código", "Nome do Projeto"}
                              << QStringList{"1 | OUTROS PROJETOS", "2 | SAÚDE DA FAMÍLIA"};
}

void TestFuncaoProjetoWindow::listShowsTheTable()
{
    QFETCH(Kind, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rows);
    open(kind);
    QCOMPARE(m_window->windowTitle(), title);
    QStringList shownHeaders;
    for (int column = 0; column < list()->columnCount(); ++column)
        shownHeaders.append(list()->horizontalHeaderItem(column)->text());
    QCOMPARE(shownHeaders, headers);
    QCOMPARE(listRows(), rows);
    // The list has the focus when the window opens.
    QCOMPARE(m_window->focusWidget(), list());
}

void TestFuncaoProjetoWindow::protectedRow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("Editar NENHUMA") << Kind::Funcao << "Editar"
                                    << "Você não pode modificar esta função.";
    QTest::newRow("Excluir NENHUMA") << Kind::Funcao << "Excluir"
                                     << "Você não pode excluir esta função.";
    QTest::newRow("Editar OUTROS PROJETOS") << Kind::Projeto << "Editar"
                                            << "Você não pode modificar este Projeto.";
    QTest::newRow("Excluir OUTROS PROJETOS") << Kind::Projeto << "Excluir"
                                             << "Você não pode excluir este Projeto.";
}

void TestFuncaoProjetoWindow::protectedRow()
{
    QFETCH(Kind, kind);
    QFETCH(QString, command);
    QFETCH(QString, message);
    open(kind);
    const QStringList before = storedNames(*m_dm, kind);
    // Row 0 holds the protected seeded row of either window.
    list()->setCurrentCell(0, 0);
    click(command);
    // The refusal is an information message, not an error; the edit page stays closed and the
    // table unchanged.
    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("information"), message}}));
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(storedNames(*m_dm, kind), before);
}

void TestFuncaoProjetoWindow::mixedCaseIsNotProtected_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("Nenhuma") << Kind::Funcao << "Nenhuma";
    QTest::newRow("Outros Projetos") << Kind::Projeto << "Outros Projetos";
}

void TestFuncaoProjetoWindow::mixedCaseIsNotProtected()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    // Renames the first-written row, the protected one, to mixed case. Protection then no longer
    // applies, so it matches only the exact uppercase name.
    SqlQuery(m_dm->connection(),
             QStringLiteral("UPDATE %1 SET %2 = :p WHERE %3 = 1").arg(table(kind), nameColumn(kind), insertionOrder(kind)))
        .bind(QStringLiteral("p"), name)
        .exec();
    open(kind);
    selectRow(name);
    click(QStringLiteral("Editar"));
    QVERIFY(m_window->editPageShown());
    QCOMPARE(field(nameCaption(kind))->text(), name);
    QCOMPARE(m_ui.messages, Messages());
}

void TestFuncaoProjetoWindow::newFunctionIsListedWithItsValue()
{
    open(Kind::Funcao);
    click(QStringLiteral("Adicionar"));
    QVERIFY(m_window->editPageShown());
    QCOMPARE(m_window->focusWidget(), field(CampoFuncao::Nome));
    QTest::keyClicks(field(CampoFuncao::Nome), QStringLiteral("Plantao"));
    QTest::keyClicks(field(CampoFuncao::Unidade), QStringLiteral("DIA"));
    // Select-all makes the typed value replace whatever the field already holds.
    field(CampoFuncao::Valor)->selectAll();
    // Brazilian format, dot for thousands and comma for decimals: 1.234,56 is stored as 12345600
    // raw units.
    QTest::keyClicks(field(CampoFuncao::Valor), QStringLiteral("1.234,56"));
    auto *descricao = test::fieldNamed<QPlainTextEdit>(m_window.get(), CampoFuncao::Descricao);
    QTest::keyClicks(descricao, QStringLiteral("Linha um"));
    QTest::keyClick(descricao, Qt::Key_Return);
    QTest::keyClicks(descricao, QStringLiteral("Linha dois"));
    click(QStringLiteral("Salvar"));

    QCOMPARE(m_ui.messages, Messages());
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(listRows().last(), QStringLiteral("Plantao | DIA | R$ 1.234,56"));
    // The new row is listed third (row 2) and becomes current.
    QCOMPARE(list()->currentRow(), 2);
    const Funcao stored = TdmFuncao(m_dm->connection()).listar().last();
    QCOMPARE(stored.valor, Money::fromRaw(12345600));
    // The Return pressed in the description is kept as a newline in the stored text.
    QCOMPARE(stored.descricao, QStringLiteral("Linha um\nLinha dois"));
}

void TestFuncaoProjetoWindow::newProjectGetsItsCode()
{
    open(Kind::Projeto);
    click(QStringLiteral("Adicionar"));
    auto *codigo = field(CampoProjeto::Codigo);
    // The code is read-only and blank until the database numbers the row: after the seeded 1 and 2
    // it gets 3.
    QVERIFY(codigo->isReadOnly());
    QCOMPARE(codigo->text(), QString());
    QTest::keyClicks(field(CampoProjeto::Nome), QStringLiteral("VACINACAO"));
    click(QStringLiteral("Salvar"));
    QCOMPARE(m_ui.messages, Messages());
    QCOMPARE(listRows().last(), QStringLiteral("3 | VACINACAO"));
}

void TestFuncaoProjetoWindow::emptyProjectNameIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Salvar") << QStringLiteral("Salvar");
    QTest::newRow("Novo") << QStringLiteral("Novo");
}

void TestFuncaoProjetoWindow::emptyProjectNameIsRefused()
{
    QFETCH(QString, command);
    open(Kind::Projeto);
    const QStringList before = storedNames(*m_dm, Kind::Projeto);
    click(QStringLiteral("Adicionar"));
    auto *descricao = test::fieldNamed<QPlainTextEdit>(m_window.get(), CampoProjeto::Descricao);
    descricao->setFocus();
    QTest::keyClicks(descricao, QStringLiteral("sem nome"));
    // Both Salvar and Novo must refuse the same way, since Novo also writes the pending row.
    click(command);

    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"),
                                       QStringLiteral("Você precisa digitar o Nome do Projeto.")}}));
    QVERIFY(m_window->editPageShown());
    QCOMPARE(m_window->focusWidget(), field(CampoProjeto::Nome));
    // The refusal keeps what was typed elsewhere and moves the focus to the missing name.
    QCOMPARE(descricao->toPlainText(), QStringLiteral("sem nome"));
    QCOMPARE(storedNames(*m_dm, Kind::Projeto), before);
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());
}

void TestFuncaoProjetoWindow::unreadableValueIsRefused()
{
    open(Kind::Funcao);
    const QStringList before = storedNames(*m_dm, Kind::Funcao);
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(CampoFuncao::Nome), QStringLiteral("PLANTAO"));
    field(CampoFuncao::Valor)->selectAll();
    // A dot used as the decimal mark does not parse in the accepted format and is refused.
    QTest::keyClicks(field(CampoFuncao::Valor), QStringLiteral("1234.56"));
    click(QStringLiteral("Salvar"));

    QCOMPARE(m_ui.messages,
             (Messages{{QStringLiteral("error"), QStringLiteral("Valor da Unidade inválido. "
                                                                "Digite o valor como 1.234,56.")}}));
    QCOMPARE(m_window->focusWidget(), field(CampoFuncao::Valor));
    // The rejected text stays in the field so it can be corrected.
    QCOMPARE(field(CampoFuncao::Valor)->text(), QStringLiteral("1234.56"));
    QCOMPARE(storedNames(*m_dm, Kind::Funcao), before);
}

void TestFuncaoProjetoWindow::untouchedValueKeepsItsDecimals()
{
    // 1234 raw units is 0.1234 reais, shown to two decimals as "0,12".
    execSql(m_dm->connection(), QStringLiteral("UPDATE tbl_funcao SET valorunidade_funcao = 1234 "
                                               "WHERE nome_funcao = 'CONSULTA'"));
    open(Kind::Funcao);
    selectRow(QStringLiteral("CONSULTA"));
    click(QStringLiteral("Editar"));
    QCOMPARE(field(CampoFuncao::Valor)->text(), QStringLiteral("0,12"));
    // Appends to the existing unit, so "HORA" becomes "HORAS".
    QTest::keyClicks(field(CampoFuncao::Unidade), QStringLiteral("S"));
    click(QStringLiteral("Salvar"));
    const Funcao stored = TdmFuncao(m_dm->connection()).listar().last();
    QCOMPARE(stored.unidade, QStringLiteral("HORAS"));
    // The value field was not touched, so the stored 1234 survives. Parsing the shown "0,12" again
    // would have stored 1200.
    QCOMPARE(stored.valor.raw(), qint64(1234));
}

void TestFuncaoProjetoWindow::novoWritesAndStartsAnother_data()
{
    QTest::addColumn<Kind>("kind");
    addBothKinds("novo");
}

void TestFuncaoProjetoWindow::novoWritesAndStartsAnother()
{
    QFETCH(Kind, kind);
    open(kind);
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(nameCaption(kind)), QStringLiteral("PRIMEIRO"));
    // Novo writes the pending row and opens a blank form in the same step, still in editing mode.
    click(QStringLiteral("Novo"));

    QCOMPARE(m_ui.messages, Messages());
    QCOMPARE(storedNames(*m_dm, kind).last(), QStringLiteral("PRIMEIRO"));
    QVERIFY(m_window->editPageShown());
    QCOMPARE(field(nameCaption(kind))->text(), QString());
    QCOMPARE(m_window->focusWidget(), field(nameCaption(kind)));
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());

    QTest::keyClicks(field(nameCaption(kind)), QStringLiteral("SEGUNDO"));
    click(QStringLiteral("Salvar"));
    // mid(2) skips the two rows from init.
    QCOMPARE(storedNames(*m_dm, kind).mid(2), (QStringList{"PRIMEIRO", "SEGUNDO"}));
}

void TestFuncaoProjetoWindow::buttonsFollowTheEditing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("editing");
    for (const Kind kind : {Kind::Funcao, Kind::Projeto}) {
        const char *suffix = kind == Kind::Funcao ? "funções" : "projetos";
        // Opening a row without typing is not editing: Salvar and Cancelar stay off and Fechar
        // stays on.
        QTest::addRow("row opened (%s)", suffix) << kind << QString() << false;
        QTest::addRow("name typed (%s)", suffix) << kind << QStringLiteral("name") << true;
        QTest::addRow("description typed (%s)", suffix) << kind << QStringLiteral("description") << true;
        QTest::addRow("new row (%s)", suffix) << kind << QStringLiteral("add") << true;
    }
}

void TestFuncaoProjetoWindow::buttonsFollowTheEditing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, action);
    QFETCH(bool, editing);
    open(kind);
    if (action == QStringLiteral("add")) {
        click(QStringLiteral("Adicionar"));
    } else {
        // Row 1 is the unprotected row from init, so Editar opens it without a refusal.
        list()->setCurrentCell(1, 0);
        click(QStringLiteral("Editar"));
        if (action == QStringLiteral("name")) {
            QTest::keyClicks(field(nameCaption(kind)), QStringLiteral("X"));
        } else if (action == QStringLiteral("description")) {
            auto *descricao = m_window->findChild<QPlainTextEdit *>();
            descricao->setFocus();
            QTest::keyClicks(descricao, QStringLiteral("X"));
        }
    }
    QVERIFY(m_window->editPageShown());
    QCOMPARE(button(QStringLiteral("Salvar"))->isEnabled(), editing);
    QCOMPARE(button(QStringLiteral("Cancelar"))->isEnabled(), editing);
    QCOMPARE(button(QStringLiteral("Fechar"))->isEnabled(), !editing);
    // "Novo" writes a pending row first, so it stays available while editing.
    QVERIFY(button(QStringLiteral("Novo"))->isEnabled());

    if (editing) {
        click(QStringLiteral("Cancelar"));
        QVERIFY(!m_window->editPageShown());
        // Cancel writes nothing: each table keeps its two rows.
        QCOMPARE(storedNames(*m_dm, kind).size(), 2);
    }
}

void TestFuncaoProjetoWindow::deleteAsks_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("função, Sim") << Kind::Funcao << true << "Confirma exclusão da Função?";
    QTest::newRow("função, Não") << Kind::Funcao << false << "Confirma exclusão da Função?";
    QTest::newRow("projeto, Sim") << Kind::Projeto << true << "Confirma exclusão do Projeto?";
    QTest::newRow("projeto, Não") << Kind::Projeto << false << "Confirma exclusão do Projeto?";
}

void TestFuncaoProjetoWindow::deleteAsks()
{
    QFETCH(Kind, kind);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    open(kind);
    // The answer must be queued before the click, since the window asks during Excluir.
    m_ui.confirmAnswers.enqueue(answer);
    list()->setCurrentCell(1, 0);
    click(QStringLiteral("Excluir"));
    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("confirm"), question}}));
    // Yes removes row 1 from both the table and the list, leaving 1; no keeps both rows.
    QCOMPARE(storedNames(*m_dm, kind).size(), answer ? 1 : 2);
    QCOMPARE(list()->rowCount(), answer ? 1 : 2);
}

void TestFuncaoProjetoWindow::deleteOfARowInUseIsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("função used by an item")
        << Kind::Funcao
        << "Esta função não pode ser excluída porque há itens de folha de pagamento que a utilizam.";
    QTest::newRow("projeto linked to a sheet")
        << Kind::Projeto
        << "Este projeto não pode ser excluído porque há folhas de pagamento associadas a ele.";
}

void TestFuncaoProjetoWindow::deleteOfARowInUseIsRefused()
{
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    const QSqlDatabase db = m_dm->connection();
    // Both dependencies are created for every row: the payroll item uses CONSULTA by name, and
    // sheet 1 is linked to project 2, SAÚDE DA FAMÍLIA.
    execSql(db, QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha) VALUES (1, 'F')"));
    test::PessoaBuilder(QStringLiteral("12345678909")).insert(db);
    execSql(db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, nome_funcao) "
                               "VALUES (1, '12345678909', 'CONSULTA')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) VALUES (1, 2)"));
    open(kind);
    const QStringList before = storedNames(*m_dm, kind);
    m_ui.confirmAnswers.enqueue(true);
    list()->setCurrentCell(1, 0);
    click(QStringLiteral("Excluir"));
    // The confirm question is answered, then exactly one error follows.
    QCOMPARE(m_ui.messages.size(), 2);
    QCOMPARE(m_ui.messages.last(), (test::ScriptedInteraction::Message{QStringLiteral("error"), message}));
    QCOMPARE(storedNames(*m_dm, kind), before);
    QCOMPARE(list()->rowCount(), 2);
    // The refused row stays listed and current.
    QCOMPARE(list()->currentRow(), 1);
}

void TestFuncaoProjetoWindow::emptyListIgnoresCommands_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("command");
    for (const Kind kind : {Kind::Funcao, Kind::Projeto}) {
        for (const char *command : {"Editar", "Excluir"})
            QTest::addRow("%s (%s)", command, kind == Kind::Funcao ? "funções" : "projetos")
                << kind << QString::fromLatin1(command);
    }
}

void TestFuncaoProjetoWindow::emptyListIgnoresCommands()
{
    QFETCH(Kind, kind);
    QFETCH(QString, command);
    // Removes every row, the protected one included, so the list is empty.
    execSql(m_dm->connection(), QStringLiteral("DELETE FROM %1").arg(table(kind)));
    open(kind);
    click(command);
    // Editar and Excluir on an empty list do nothing and raise no message.
    QCOMPARE(m_ui.messages, Messages());
    QVERIFY(!m_window->editPageShown());
}

void TestFuncaoProjetoWindow::closing_data()
{
    QTest::addColumn<Kind>("kind");
    addBothKinds("closing");
}

void TestFuncaoProjetoWindow::closing()
{
    QFETCH(Kind, kind);
    open(kind);
    list()->setCurrentCell(1, 0);
    click(QStringLiteral("Editar"));
    // close() is refused while the edit page is shown.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    // The first Fechar only leaves the edit page and puts the focus back on the list; the second
    // closes the window.
    click(QStringLiteral("Fechar"));
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(m_window->focusWidget(), list());
    click(QStringLiteral("Fechar"));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_ui.messages, Messages());
}

QTEST_MAIN(TestFuncaoProjetoWindow)
#include "tst_funcaoprojetowindow.moc"
