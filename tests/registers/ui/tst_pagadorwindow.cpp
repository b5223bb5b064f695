#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "registers/tdmpagador.h"
#include "registers/ui/tfrmpagador.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "windowlookup.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTest>

using namespace kelm;
using namespace CampoPagador;
using Messages = QList<test::ScriptedInteraction::Message>;

namespace
{

const QString cnpjInvalido = QStringLiteral("CNPJ inválido.");
// Said after every save, as the personnel register says it.
const test::ScriptedInteraction::Message salvo{QStringLiteral("information"),
                                               QStringLiteral("REGISTRO SALVO COM SUCESSO !")};

// The stored payers, one "cnpj | ident | nome | banco | agencia | conta | dac" text each.
QStringList storedPayers(TdmPrincipal &dm)
{
    SqlQuery query(
        dm.connection(),
        QStringLiteral("SELECT cnpj_pagador || ' | ' || ident_pagador || ' | ' || nome_pagador || ' | ' "
                       "|| codbanco_pagador || ' | ' || agencia_pagador || ' | ' || conta_pagador || "
                       "' | ' || dac_pagador FROM tbl_pagador ORDER BY cod_pagador"));
    query.exec();
    QStringList all;
    while (query.next())
        all.append(query.value(0).toString());
    return all;
}

} // namespace

class TestPagadorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listShowsThePayers();
    void adicionarStartsAtBanerj();
    void newPayerIsStoredCleaned();
    void alphanumericCnpjTypedInLowerCase();
    void refusedSaveKeepsTheInput_data();
    void refusedSaveKeepsTheInput();
    void cnpjCheckedOnLeaving_data();
    void cnpjCheckedOnLeaving();
    void bankPaddedOnLeaving_data();
    void bankPaddedOnLeaving();
    void bankNamedFromItsCode_data();
    void bankNamedFromItsCode();
    void openingARow_data();
    void openingARow();
    void buttonsFollowTheEditing_data();
    void buttonsFollowTheEditing();
    void cancelarDiscards();
    void ctrlSSavesAndEscCancels();
    void saveAfterAnotherWorkstationChangedIt();
    void saveAfterAnotherWorkstationDeletedIt();
    void deleteAsks_data();
    void deleteAsks();
    void deleteRefusedForAPayerWithSheets();
    void emptyListIgnoresCommands_data();
    void emptyListIgnoresCommands();
    void closing();

private:
    QLineEdit *field(const QString &caption) const { return test::fieldNamed(m_window.get(), caption); }
    QComboBox *estado() const { return test::fieldNamed<QComboBox>(m_window.get(), Uf); }
    QTableWidget *list() const { return m_window->findChild<QTableWidget *>(); }
    QAbstractButton *button(const QString &caption) const
    {
        return test::buttonNamed(m_window.get(), caption);
    }
    void click(const QString &caption) { test::click(m_window.get(), caption); }
    void replace(const QString &caption, const QString &text);
    void fillValidPayer();
    void openWindow();

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmPagador> m_window;
};

void TestPagadorWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    Pagador stored = TdmPagador::novo();
    stored.cnpj = QStringLiteral("11222333000181");
    stored.identificacao = QStringLiteral("FUNDO ESTADUAL");
    stored.nome = QStringLiteral("FUNDO ESTADUAL DE SAUDE");
    stored.endereco = QStringLiteral("RUA DA ASSEMBLEIA");
    stored.cidade = QStringLiteral("RIO DE JANEIRO");
    stored.uf = QStringLiteral("RJ");
    stored.cep = QStringLiteral("20011000");
    stored.agencia = QStringLiteral("123");
    stored.conta = QStringLiteral("4567");
    stored.dac = QStringLiteral("8");
    QCOMPARE(TdmPagador(m_dm->connection()).salvar(stored), std::nullopt);
    openWindow();
}

void TestPagadorWindow::openWindow()
{
    m_ui.clear();
    m_window = std::make_unique<TfrmPagador>(*m_dm, m_ui);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPagadorWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestPagadorWindow::replace(const QString &caption, const QString &text)
{
    QLineEdit *edit = field(caption);
    QVERIFY2(edit, qPrintable(caption));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestPagadorWindow::fillValidPayer()
{
    click(QStringLiteral("Adicionar"));
    replace(Cnpj, QStringLiteral("04252011000110"));
    replace(Identificacao, QStringLiteral("SEGUNDO PAGADOR"));
    replace(Nome, QStringLiteral("SECRETARIA"));
    replace(Endereco, QStringLiteral("AV. PRESIDENTE VARGAS"));
    replace(Cidade, QStringLiteral("NITEROI"));
    estado()->setFocus();
    QTest::keyClicks(estado(), QStringLiteral("RJ"));
    replace(Cep, QStringLiteral("24020000"));
    replace(Agencia, QStringLiteral("0012"));
    replace(Conta, QStringLiteral("00045"));
    replace(Dac, QStringLiteral("1"));
    QCOMPARE(estado()->currentText(), QStringLiteral("RJ"));
}

void TestPagadorWindow::listShowsThePayers()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("CADASTRO DE PAGADORES"));
    QCOMPARE(list()->columnCount(), 2);
    QCOMPARE(list()->horizontalHeaderItem(0)->text(), QStringLiteral("CNPJ"));
    QCOMPARE(list()->horizontalHeaderItem(1)->text(), QStringLiteral("Identificação do Pagador"));
    QCOMPARE(list()->rowCount(), 1);
    QCOMPARE(list()->item(0, 0)->text(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(list()->item(0, 1)->text(), QStringLiteral("FUNDO ESTADUAL"));
    QCOMPARE(m_window->focusWidget(), list());
    QCOMPARE(estado()->count(), 27);
}

void TestPagadorWindow::adicionarStartsAtBanerj()
{
    click(QStringLiteral("Adicionar"));
    QVERIFY(m_window->editPageShown());
    QCOMPARE(m_window->focusWidget(), field(Cnpj));
    QCOMPARE(field(Banco)->text(), QStringLiteral("029"));
    QCOMPARE(field(NomeBanco)->text(), QStringLiteral("BANERJ"));
    QCOMPARE(field(Nome)->text(), QString());
    QCOMPARE(estado()->currentIndex(), -1);
}

void TestPagadorWindow::newPayerIsStoredCleaned()
{
    fillValidPayer();
    click(QStringLiteral("Salvar"));

    QCOMPARE(m_ui.messages, Messages{salvo});
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(
        storedPayers(*m_dm).last(),
        QStringLiteral("04252011000110 | SEGUNDO PAGADOR | SECRETARIA | 029 | 00012 | 000000000045 | 1"));
    QCOMPARE(list()->rowCount(), 2);
    QCOMPARE(list()->currentRow(), 1);
    QCOMPARE(list()->item(1, 0)->text(), QStringLiteral("04.252.011/0001-10"));
}

void TestPagadorWindow::alphanumericCnpjTypedInLowerCase()
{
    fillValidPayer();
    replace(Cnpj, QStringLiteral("12abc34501de35"));
    QCOMPARE(field(Cnpj)->text(), QStringLiteral("12.ABC.345/01DE-35"));
    click(QStringLiteral("Salvar"));

    QCOMPARE(m_ui.messages, Messages{salvo});
    QVERIFY(storedPayers(*m_dm).last().startsWith(QStringLiteral("12ABC34501DE35 | SEGUNDO PAGADOR")));
    QCOMPARE(list()->item(1, 0)->text(), QStringLiteral("12.ABC.345/01DE-35"));
}

void TestPagadorWindow::refusedSaveKeepsTheInput_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("CNPJ with a wrong check digit") << Cnpj << "04252011000111" << cnpjInvalido << Cnpj;
    QTest::newRow("alphanumeric CNPJ with a wrong check digit")
        << Cnpj << "12ABC34501DE36" << cnpjInvalido << Cnpj;
    QTest::newRow("empty name") << Nome << ""
                                << "Você precisa digitar o Nome do Pagador." << Nome;
    QTest::newRow("empty city") << Cidade << ""
                                << "Você precisa digitar uma Cidade." << Cidade;
    QTest::newRow("empty postal code") << Cep << ""
                                       << "Você precisa digitar o CEP." << Cep;
    QTest::newRow("Banco do Brasil account") << Banco << "1"
                                             << "A conta do Banco do Brasil está incorreta!" << Conta;
    QTest::newRow("empty check digit") << Dac << ""
                                       << "Você deve digitar o DV da conta." << Dac;
}

void TestPagadorWindow::refusedSaveKeepsTheInput()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const QStringList before = storedPayers(*m_dm);

    fillValidPayer();
    replace(caption, typed);
    m_ui.clear();
    click(QStringLiteral("Salvar"));
    QCoreApplication::processEvents();

    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"), message}}));
    QVERIFY(m_window->editPageShown());
    QCOMPARE(m_window->focusWidget(), test::fieldNamed<QWidget>(m_window.get(), focus));
    QCOMPARE(storedPayers(*m_dm), before);
    QCOMPARE(field(Identificacao)->text(), QStringLiteral("SEGUNDO PAGADOR"));
    QCOMPARE(field(Agencia)->text(), QStringLiteral("0012"));
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());
}

void TestPagadorWindow::cnpjCheckedOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("wrong check digit") << "11222333000182" << true;
    QTest::newRow("partly typed") << "1122" << true;
    QTest::newRow("valid") << "11222333000181" << false;
    QTest::newRow("typed and erased") << "" << false;
}

void TestPagadorWindow::cnpjCheckedOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(Cnpj), QStringLiteral("9"));
    replace(Cnpj, typed);
    QTest::keyClick(field(Cnpj), Qt::Key_Tab);
    QCoreApplication::processEvents();

    if (refused) {
        QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"), cnpjInvalido}}));
        QCOMPARE(m_window->focusWidget(), field(Cnpj));
    } else {
        QCOMPARE(m_ui.messages, Messages());
        QCOMPARE(m_window->focusWidget(), field(Identificacao));
    }
}

void TestPagadorWindow::bankPaddedOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("one digit") << "1"
                               << "001";
    QTest::newRow("two digits") << "33"
                                << "033";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPagadorWindow::bankPaddedOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    click(QStringLiteral("Adicionar"));
    replace(Banco, typed);
    QTest::keyClick(field(Banco), Qt::Key_Tab);
    QCOMPARE(field(Banco)->text(), left);
}

void TestPagadorWindow::bankNamedFromItsCode_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("new, Banrisul") << false << "41"
                                   << "BANRISUL";
    QTest::newRow("new, Sicoob") << false << "756"
                                 << "SICOOB";
    QTest::newRow("new, unknown: typed by hand") << false << "999" << QString();
    QTest::newRow("new, kept at 029") << false << "029"
                                      << "BANERJ";
    QTest::newRow("stored, BRB") << true << "70"
                                 << "BRB";
    QTest::newRow("stored, unknown") << true << "650" << QString();
}

// A payer's bank name follows its code: the previous bank's name is never saved with another code.
void TestPagadorWindow::bankNamedFromItsCode()
{
    QFETCH(bool, stored);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    if (stored)
        click(QStringLiteral("Editar"));
    else
        fillValidPayer();
    replace(Banco, typed);
    QTest::keyClick(field(Banco), Qt::Key_Tab);
    QCOMPARE(field(NomeBanco)->text(), name);
    if (name.isEmpty())
        replace(NomeBanco, QStringLiteral("BANCO DIGITADO"));
    replace(Agencia, QStringLiteral("0012"));
    replace(Conta, QStringLiteral("00045"));
    replace(Dac, QStringLiteral("1"));
    click(QStringLiteral("Salvar"));
    QCOMPARE(m_ui.messages, Messages{salvo});
    const int row = stored ? 0 : 1;
    QCOMPARE(SqlQuery(m_dm->connection(), QStringLiteral("SELECT nomebanco_pagador FROM tbl_pagador ORDER BY "
                                                         "cod_pagador LIMIT 1 OFFSET :r"))
                 .bind(QStringLiteral("r"), row)
                 .scalar()
                 .toString(),
             name.isEmpty() ? QStringLiteral("BANCO DIGITADO") : name);
}

void TestPagadorWindow::openingARow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Editar") << QStringLiteral("Editar");
    QTest::newRow("double click") << QStringLiteral("double click");
    QTest::newRow("Enter") << QStringLiteral("Enter");
}

void TestPagadorWindow::openingARow()
{
    QFETCH(QString, how);
    list()->setCurrentCell(0, 0);
    if (how == QStringLiteral("Editar")) {
        click(how);
    } else if (how == QStringLiteral("Enter")) {
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Return);
    } else {
        const QRect cell = list()->visualRect(list()->model()->index(0, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVERIFY(m_window->editPageShown());
    QCOMPARE(field(Cnpj)->displayText(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(field(Nome)->text(), QStringLiteral("FUNDO ESTADUAL DE SAUDE"));
    QCOMPARE(estado()->currentText(), QStringLiteral("RJ"));
    QCOMPARE(field(Cep)->displayText(), QStringLiteral("20011-000"));
    QCOMPARE(field(Agencia)->text(), QStringLiteral("00123"));
    QCOMPARE(m_ui.messages, Messages());
}

void TestPagadorWindow::buttonsFollowTheEditing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("editing");
    QTest::newRow("row opened") << QString() << false;
    QTest::newRow("name typed") << QStringLiteral("type") << true;
    QTest::newRow("state chosen") << QStringLiteral("state") << true;
    QTest::newRow("new row") << QStringLiteral("add") << true;
}

void TestPagadorWindow::buttonsFollowTheEditing()
{
    QFETCH(QString, action);
    QFETCH(bool, editing);
    if (action == QStringLiteral("add")) {
        click(QStringLiteral("Adicionar"));
    } else {
        click(QStringLiteral("Editar"));
        if (action == QStringLiteral("type")) {
            QTest::keyClicks(field(Nome), QStringLiteral("X"));
        } else if (action == QStringLiteral("state")) {
            estado()->setFocus();
            QTest::keyClicks(estado(), QStringLiteral("SP"));
        }
    }
    QVERIFY(m_window->editPageShown());
    QCOMPARE(button(QStringLiteral("Salvar"))->isEnabled(), editing);
    QCOMPARE(button(QStringLiteral("Cancelar"))->isEnabled(), editing);
    QCOMPARE(button(QStringLiteral("Fechar"))->isEnabled(), !editing);
}

void TestPagadorWindow::cancelarDiscards()
{
    const QStringList before = storedPayers(*m_dm);
    click(QStringLiteral("Editar"));
    replace(Nome, QStringLiteral("OUTRO"));
    click(QStringLiteral("Cancelar"));
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(storedPayers(*m_dm), before);

    click(QStringLiteral("Editar"));
    QCOMPARE(field(Nome)->text(), QStringLiteral("FUNDO ESTADUAL DE SAUDE"));
}

void TestPagadorWindow::ctrlSSavesAndEscCancels()
{
    const QStringList before = storedPayers(*m_dm);
    click(QStringLiteral("Editar"));
    replace(Nome, QStringLiteral("OUTRO"));
    // Esc asks before it throws the typing away.
    m_ui.confirmAnswers = QQueue<bool>({true});
    QTest::keyClick(field(Nome), Qt::Key_Escape);
    QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("confirm"),
                                       QStringLiteral("Descartar o que foi digitado e não foi salvo?")}}));
    m_ui.clear();
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(storedPayers(*m_dm), before);

    fillValidPayer();
    QTest::keyClick(field(Dac), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_ui.messages, Messages{salvo});
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(storedPayers(*m_dm).size(), before.size() + 1);
}

void TestPagadorWindow::saveAfterAnotherWorkstationChangedIt()
{
    click(QStringLiteral("Editar"));
    replace(Nome, QStringLiteral("MEU NOME"));

    // Another copy of the program, on its own connection to the same file, stores its change.
    TdmPrincipal outro(Database::open(m_folder->location()));
    TdmPagador dadosDoOutro(outro.connection());
    Pagador dele = dadosDoOutro.listar().constFirst();
    dele.nome = QStringLiteral("NOME DO OUTRO");
    QCOMPARE(dadosDoOutro.salvar(dele), std::nullopt);

    click(QStringLiteral("Salvar"));
    QCOMPARE(
        m_ui.messages,
        (Messages{{QStringLiteral("error"),
                   QStringLiteral("Este registro foi alterado por outro usuário depois que você começou a "
                                  "editá-lo. Os dados atuais foram carregados novamente; refaça a "
                                  "alteração.")}}));
    QVERIFY(storedPayers(*m_dm).constFirst().contains(QStringLiteral("| NOME DO OUTRO |")));
    // The record is shown again as stored, unchanged, for the change to be redone.
    QVERIFY(m_window->editPageShown());
    QCOMPARE(field(Nome)->text(), QStringLiteral("NOME DO OUTRO"));
    QVERIFY(!button(QStringLiteral("Salvar"))->isEnabled());

    m_ui.clear();
    replace(Nome, QStringLiteral("MEU NOME"));
    click(QStringLiteral("Salvar"));
    QCOMPARE(m_ui.messages, Messages{salvo});
    QVERIFY(storedPayers(*m_dm).constFirst().contains(QStringLiteral("| MEU NOME |")));
}

void TestPagadorWindow::saveAfterAnotherWorkstationDeletedIt()
{
    click(QStringLiteral("Editar"));
    replace(Nome, QStringLiteral("MEU NOME"));
    TdmPrincipal outro(Database::open(m_folder->location()));
    execSql(outro.connection(), QStringLiteral("DELETE FROM tbl_pagador"));

    click(QStringLiteral("Salvar"));
    QCOMPARE(
        m_ui.messages,
        (Messages{{QStringLiteral("error"),
                   QStringLiteral("Este registro foi excluído por outro usuário depois que você começou a "
                                  "editá-lo. Os dados atuais foram carregados novamente.")}}));
    QVERIFY(!m_window->editPageShown());
    QCOMPARE(list()->rowCount(), 0);
    QVERIFY(storedPayers(*m_dm).isEmpty());
}

void TestPagadorWindow::deleteAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Sim") << true;
    QTest::newRow("Não") << false;
}

void TestPagadorWindow::deleteAsks()
{
    QFETCH(bool, answer);
    m_ui.confirmAnswers.enqueue(answer);
    click(QStringLiteral("Excluir"));
    QCOMPARE(m_ui.messages,
             (Messages{{QStringLiteral("confirm"), QStringLiteral("Confirma exclusão do pagador?")}}));
    QCOMPARE(storedPayers(*m_dm).size(), answer ? 0 : 1);
    QCOMPARE(list()->rowCount(), answer ? 0 : 1);
}

void TestPagadorWindow::deleteRefusedForAPayerWithSheets()
{
    execSql(m_dm->connection(), QStringLiteral("INSERT INTO tbl_folha (nome_folha, cod_pagador) "
                                               "SELECT 'F', cod_pagador FROM tbl_pagador"));
    const QStringList before = storedPayers(*m_dm);
    m_ui.confirmAnswers.enqueue(true);
    click(QStringLiteral("Excluir"));
    QCOMPARE(m_ui.messages,
             (Messages{{QStringLiteral("confirm"), QStringLiteral("Confirma exclusão do pagador?")},
                       {QStringLiteral("error"),
                        QStringLiteral("Este pagador não pode ser excluído porque há folhas "
                                       "de pagamento que o utilizam.")}}));
    QCOMPARE(storedPayers(*m_dm), before);
    QCOMPARE(list()->rowCount(), 1);
}

void TestPagadorWindow::emptyListIgnoresCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Editar") << QStringLiteral("Editar");
    QTest::newRow("Excluir") << QStringLiteral("Excluir");
}

void TestPagadorWindow::emptyListIgnoresCommands()
{
    QFETCH(QString, command);
    execSql(m_dm->connection(), QStringLiteral("DELETE FROM tbl_pagador"));
    openWindow();
    click(command);
    QCOMPARE(m_ui.messages, Messages());
    QVERIFY(!m_window->editPageShown());
}

void TestPagadorWindow::closing()
{
    click(QStringLiteral("Editar"));
    // Refused, without a word, while the editing page is shown.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    click(QStringLiteral("Fechar"));
    QVERIFY(!m_window->editPageShown());
    QVERIFY(m_window->isVisible());
    click(QStringLiteral("Fechar"));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_ui.messages, Messages());
}

QTEST_MAIN(TestPagadorWindow)
#include "tst_pagadorwindow.moc"
