/*
 * Qt Test suite that drives the personnel register window against a fresh temporary database for
 * each test. LocalHrDirectory reads HR rows over that same connection, and ScriptedInteraction
 * records every message the window shows and hands out queued confirm answers. init seeds three
 * people and opens the window; cleanup destroys the window before what it references, and then
 * checks the scripted interaction. The tests type, click and pick through caption-based helpers,
 * then check messages, focus, button states, signals and, where it matters, the stored row read
 * back with SQL.
 */
#include "../tst_cadpessoal_dados.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "util/bankdigits.h"
#include "windowlookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

// Confirmation text expected after every successful save.
const QString salvo = u"REGISTRO SALVO COM SUCESSO !"_s;

} // namespace

class TstCadPessoalWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newPersonFilledFromHr();
    void checksInOrderWithFocus_data();
    void checksInOrderWithFocus();
    void cpfEntryRefusals_data();
    void cpfEntryRefusals();
    void editingStatesAndClosing();
    void pensionerShowsThePensionGroup();
    void deletionRefused();
    void search_data();
    void search();
    void searchTextSurvivesTheMessage();
    void ctrlFGoesToTheSearchBox();
    void reportRequests();

private:
    QLineEdit *campo(const QString &legenda) const { return test::fieldNamed(m_janela.get(), legenda); }
    QComboBox *lista(const QString &legenda) const
    {
        return test::fieldNamed<QComboBox>(m_janela.get(), legenda);
    }
    QAbstractButton *botao(const QString &legenda) const
    {
        return test::buttonNamed(m_janela.get(), legenda);
    }
    QTableView *tabela() const { return m_janela->findChild<QTableView *>(); }
    // The register keeps the list on page 0 and the edit form on page 1 of the window's stacked
    // widget.
    bool naEdicao() const { return m_janela->findChild<QStackedWidget *>()->currentIndex() == 1; }
    QString focado() const
    {
        // Fields expose their caption as accessibleName, so the result compares directly against
        // the Campo* constants; it is empty when nothing has focus.
        return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString();
    }
    // Name in column 0 of the table's current row, which shows which person a search or save left
    // selected.
    QString nomeAtual() const { return tabela()->currentIndex().siblingAtColumn(0).data().toString(); }
    void clicar(const QString &legenda) { test::click(m_janela.get(), legenda); }
    void digitar(const QString &legenda, const QString &texto);
    void escolher(const QString &legenda, const QString &texto);
    void selecionar(const QString &nome);
    void preencherNovaPessoa();

    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmCadPessoal> m_janela;
    // ANTONIO PAGADOR's CPF, seeded in init with registration "4455".
    const QString m_cpfA = test::cpfValido(u"111444777"_s);
    // Neither seeded nor in HR, so typing it starts a blank new person.
    const QString m_cpfNovo = test::cpfValido(u"529982247"_s);
};

// Runs before every test. It seeds ANTONIO PAGADOR (autonomous, registration 4455), SILVA ANTONIO
// (intern) and SILVEIRA (pensioner).
void TstCadPessoalWindow::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    test::inserirPessoaDireto(*m_dm, m_cpfA, u"ANTONIO PAGADOR"_s, TipoCadastro::Autonomo, u"4455"_s);
    test::inserirPessoaDireto(*m_dm, test::cpfValido(u"222333444"_s), u"SILVA ANTONIO"_s,
                              TipoCadastro::Estagiario);
    test::inserirPessoaDireto(*m_dm, test::cpfValido(u"333444555"_s), u"SILVEIRA"_s,
                              TipoCadastro::Pensionista);
    // Anything recorded while seeding is dropped, so each test sees only the window's own
    // messages.
    m_ui.clear();
    m_janela = std::make_unique<TfrmCadPessoal>(*m_dm, *m_rh, m_ui);
    m_janela->show();
    m_janela->activateWindow();
    // Focus assertions only hold once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
}

void TstCadPessoalWindow::cleanup()
{
    // The window holds references to the data module, the HR directory and the interaction, so it
    // goes first. The HR directory, which uses the data module's connection, follows; the data
    // module and its folder go last.
    m_janela.reset();
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
    m_ui.verifyAllUsed();
}

// Fills a line edit as a user would. Select-all makes the typing replace the old text. An empty
// value presses Delete on the selection, because keyClicks with an empty string would type nothing
// and leave the old text in place.
void TstCadPessoalWindow::digitar(const QString &legenda, const QString &texto)
{
    QLineEdit *alvo = campo(legenda);
    QVERIFY2(alvo, qPrintable(legenda));
    alvo->setFocus();
    alvo->selectAll();
    if (texto.isEmpty())
        QTest::keyClick(alvo, Qt::Key_Delete);
    else
        QTest::keyClicks(alvo, texto);
}

// setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for user picks. It
// is emitted by hand so the window reacts as it would to a real choice.
void TstCadPessoalWindow::escolher(const QString &legenda, const QString &texto)
{
    QComboBox *alvo = lista(legenda);
    QVERIFY2(alvo, qPrintable(legenda));
    const int indice = alvo->findText(texto);
    QVERIFY2(indice >= 0, qPrintable(texto));
    alvo->setFocus();
    alvo->setCurrentIndex(indice);
    Q_EMIT alvo->activated(indice);
}

// Exact match on column 0's display text, searched from row 0, taking the first hit only; fails
// with the missing name.
void TstCadPessoalWindow::selecionar(const QString &nome)
{
    const auto encontrados =
        tabela()->model()->match(tabela()->model()->index(0, 0), Qt::DisplayRole, nome, 1, Qt::MatchExactly);
    QVERIFY2(!encontrados.isEmpty(), qPrintable(nome));
    tabela()->setCurrentIndex(encontrados.first());
}

// "Adicionar" and a complete person nobody in HR knows, ready to save.
void TstCadPessoalWindow::preencherNovaPessoa()
{
    // Opens a blank form and checks the focus path. The CPF field starts focused, and once a new
    // CPF is complete the focus moves to the name on its own.
    clicar(u"Adicionar"_s);
    QVERIFY(naEdicao());
    QCOMPARE(focado(), CampoCpf);
    QTest::keyClicks(campo(CampoCpf), m_cpfNovo);
    QCOMPARE(focado(), CampoNome);
    QTest::keyClicks(campo(CampoNome), u"maria de souza"_s);
    escolher(CampoTipoCadastro, TipoCadastro::Autonomo);
    digitar(CampoRg, u"1234567"_s);
    digitar(CampoOrgaoRg, u"ssp"_s);
    digitar(CampoNumeroInss, test::pisValido(u"1250000000"_s));
    digitar(CampoBanco, u"756"_s);
    digitar(CampoAgencia, u"1"_s);
    digitar(CampoConta, u"2"_s);
    digitar(CampoDac, u"3"_s);
    // Every value above is acceptable, so no message may have appeared yet; tests then spoil a
    // single field.
    QVERIFY(m_ui.messages.isEmpty());
}

// The HR row is written into the local HR tables, so the window finds it through LocalHrDirectory.
void TstCadPessoalWindow::newPersonFilledFromHr()
{
    const QString cpf = test::cpfValido(u"390533447"_s);
    const QString conta = u"12345"_s + DvContaBB(u"12345"_s);
    test::inserirServidorRh(*m_dm, {cpf, u"JOÃO SERVIDOR"_s, u"1"_s, u"12"_s, conta, u"7"_s,
                                    test::pisValido(u"1250000000"_s), u"00123456"_s});

    clicar(u"Adicionar"_s);
    QVERIFY(campo(CampoCpf)->isEnabled());
    // Save stays off until a valid CPF has filled the form.
    QVERIFY(!botao(u"Salvar"_s)->isEnabled());
    QTest::keyClicks(campo(CampoCpf), cpf);
    QCOMPARE(focado(), CampoNome);
    QCOMPARE(campo(CampoNome)->text(), u"JOÃO SERVIDOR"_s);
    QCOMPARE(lista(CampoTipoCadastro)->currentText(), TipoCadastro::ServidorSemInssComIr);
    QCOMPARE(campo(CampoMatricula)->text(), u"00123456"_s);
    // Bank "1" and agency "12" from HR are shown as "001" and "012" while editing.
    QCOMPARE(campo(CampoBanco)->text(), u"001"_s);
    QCOMPARE(campo(CampoAgencia)->text(), u"012"_s);
    QCOMPARE(campo(CampoConta)->text(), u"12345"_s);
    QCOMPARE(campo(CampoDac)->text(), conta.right(1));
    QCOMPARE(campo(CampoNumeroInss)->text(), test::pisValido(u"1250000000"_s));
    QVERIFY(botao(u"Salvar"_s)->isEnabled());

    digitar(CampoNome, u"joao"_s);
    // The name field uppercases as it is typed: "joao" becomes "JOAO".
    QCOMPARE(campo(CampoNome)->text(), u"JOAO"_s);
    digitar(CampoRg, u"998877"_s);
    digitar(CampoOrgaoRg, u"detran"_s);
    clicar(u"Salvar"_s);
    // On save, the window notices that the typed name differs from HR's, says so, and then
    // confirms the save.
    QCOMPARE(m_ui.texts(),
             (QStringList{
                 u"Este CPF consta no banco de dados da ZVT com o seguinte nome: 'JOÃO SERVIDOR'. Clique em "
                 u"OK para alterar o nome. Para utlizar outro nome altere o cadastro da ZVT."_s,
                 salvo}));
    // The saved name is HR's name without the accent, "JOAO SERVIDOR", not the typed "JOAO". The
    // agency is repadded to five digits, "00012", and bank 001 sets the payment form and the PIS
    // document type.
    QCOMPARE(campo(CampoNome)->text(), u"JOAO SERVIDOR"_s);
    QCOMPARE(campo(CampoAgencia)->text(), u"00012"_s);
    QCOMPARE(campo(CampoFormaPagamento)->text(), u"CRÉDITO EM CONTA EM OUTROS BANCOS"_s);
    QCOMPARE(campo(CampoDocumentoPrevidencia)->text(), u"PIS"_s);
    // After a save the CPF is locked, Novo becomes available again and Salvar goes off until the
    // next change.
    QVERIFY(!campo(CampoCpf)->isEnabled());
    QVERIFY(botao(u"Novo"_s)->isEnabled());
    QVERIFY(!botao(u"Salvar"_s)->isEnabled());

    // Read straight from the table to check the stored widths. The account "12345" is stored as
    // twelve digits, "000000012345" (seven zeros added), and the HR regime code as "7".
    SqlQuery q(m_dm->connection(), u"SELECT nome_cadpessoal, cod_tipocadastro, matric_cadpessoal, "
                                   u"codregimeservidor_cadpessoal, numbanco_cadpessoal, agencia_cadpessoal, "
                                   u"conta_cadpessoal FROM tbl_cadpessoal WHERE cpf_cadpessoal = :c"_s);
    q.bind(u"c"_s, cpf).exec();
    QVERIFY(q.next());
    QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                          q.value(6).toString()}),
             (QStringList{u"JOAO SERVIDOR"_s, TipoCadastro::ServidorSemInssComIr, u"00123456"_s, u"7"_s,
                          u"001"_s, u"00012"_s, u"000000012345"_s}));

    // Fechar on the edit page returns to the list with the saved person current.
    clicar(u"Fechar"_s);
    QVERIFY(!naEdicao());
    QCOMPARE(nomeAtual(), u"JOAO SERVIDOR"_s);
}

void TstCadPessoalWindow::checksInOrderWithFocus_data()
{
    // Pairs of caption and new value, applied in order to an otherwise valid new person.
    QTest::addColumn<QStringList>("alteracoes"); // caption, value, caption, value...
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");
    QTest::newRow("name") << QStringList{CampoNome, QString()} << u"Você deve digitar um Nome."_s
                          << CampoNome;
    QTest::newRow("RG") << QStringList{CampoRg, QString()} << u"Você deve digitar um RG."_s << CampoRg;
    QTest::newRow("issuer") << QStringList{CampoOrgaoRg, QString()}
                            << u"Você deve fornecer um Orgão para o RG."_s << CampoOrgaoRg;
    QTest::newRow("dependants") << QStringList{CampoDependentes, u"1x"_s}
                                << u"O número de dependentes não é válido."_s << CampoDependentes;
    QTest::newRow("allowance") << QStringList{CampoAuxilioAlimentacao, u"abc"_s}
                               << u"'abc' não é um número válido."_s << CampoAuxilioAlimentacao;
    // A branch of only zeros counts as missing, as does account "0".
    QTest::newRow("branch") << QStringList{CampoAgencia, u"0000"_s} << u"Você deve digitar uma agência."_s
                            << CampoAgencia;
    QTest::newRow("account") << QStringList{CampoConta, u"0"_s} << u"Você deve digitar uma conta."_s
                             << CampoConta;
    QTest::newRow("check digit") << QStringList{CampoDac, QString()} << u"Você deve digitar o DV da conta."_s
                                 << CampoDac;
    // Bank 1 makes the window check the account against its check digit; "Z" cannot match "123",
    // so the error lands on the check digit field.
    QTest::newRow("Banco do Brasil") << QStringList{CampoBanco, u"1"_s,   CampoConta,
                                                    u"123"_s,   CampoDac, u"Z"_s}
                                     << u"A conta do Banco do Brasil está incorreta!"_s << CampoDac;
    QTest::newRow("INSS zeros") << QStringList{CampoNumeroInss, u"00000000000"_s}
                                << u"Você deve digitar um número de documento do INSS válido."_s
                                << CampoNumeroInss;
    // Switching to pensioner requires the pension payer's CPF, which the filled person lacks.
    QTest::newRow("pension payer") << QStringList{CampoTipoCadastro, TipoCadastro::Pensionista}
                                   << u"Falta número no CPF."_s << CampoCpfPagadorPensao;
    // RG is blanked first but the name error wins, so the order is the window's own check order,
    // not the order of the edits.
    QTest::newRow("name before RG") << QStringList{CampoRg, QString(), CampoNome, QString()}
                                    << u"Você deve digitar um Nome."_s << CampoNome;
}

void TstCadPessoalWindow::checksInOrderWithFocus()
{
    QFETCH(QStringList, alteracoes);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);
    preencherNovaPessoa();
    // Steps two at a time; a trailing caption with no value is ignored. A caption that names a
    // combo box is picked from its list; any other is typed into.
    for (qsizetype i = 0; i + 1 < alteracoes.size(); i += 2) {
        if (lista(alteracoes[i]))
            escolher(alteracoes[i], alteracoes[i + 1]);
        else
            digitar(alteracoes[i], alteracoes[i + 1]);
    }
    // Only the save's own messages are compared.
    m_ui.clear();
    clicar(u"Salvar"_s);
    // Exactly one error per refused save: checking stops at the first failing field.
    QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, mensagem}}));
    QCOMPARE(focado(), foco);
    QVERIFY(naEdicao());
    QVERIFY(botao(u"Salvar"_s)->isEnabled());
    QVERIFY(!botao(u"Novo"_s)->isEnabled());
    // The name is blank only in the rows that blanked it, so a refusal leaves the user's input in
    // the form.
    QCOMPARE(campo(CampoNome)->text().isEmpty(), alteracoes.contains(CampoNome));
    // An invalid scalar means no row exists, so a refused save wrote nothing.
    QVERIFY(!SqlQuery(m_dm->connection(), u"SELECT 1 FROM tbl_cadpessoal WHERE cpf_cadpessoal = :c"_s)
                 .bind(u"c"_s, m_cpfNovo)
                 .scalar()
                 .isValid());
}

void TstCadPessoalWindow::cpfEntryRefusals_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");
    // The same base digits as m_cpfNovo but with wrong check digits.
    QTest::newRow("invalid") << u"52998224700"_s << u"CPF inválido."_s << CampoCpf;
    // Already registered in init; focus goes to Cancelar, so the user can only back out.
    QTest::newRow("registered") << m_cpfA << u"CPF já foi cadastrado!"_s << BotaoCancelar;
}

void TstCadPessoalWindow::cpfEntryRefusals()
{
    QFETCH(QString, cpf);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);
    clicar(u"Adicionar"_s);
    QTest::keyClicks(campo(CampoCpf), cpf);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, mensagem}}));
    QCOMPARE(focado(), foco);
    QVERIFY(campo(CampoNome)->text().isEmpty());

    clicar(u"Cancelar"_s);
    // Cancel on a refused new person returns to the list.
    QVERIFY(!naEdicao());
}

void TstCadPessoalWindow::editingStatesAndClosing()
{
    selecionar(u"ANTONIO PAGADOR"_s);
    // Return on the table opens the current person for viewing on the edit page: CPF locked and
    // shown formatted, Salvar off.
    QTest::keyClick(tabela(), Qt::Key_Return);
    QVERIFY(naEdicao());
    QVERIFY(!campo(CampoCpf)->isEnabled());
    QCOMPARE(campo(CampoCpf)->text(), u"111.444.777-35"_s);
    QVERIFY(!botao(u"Salvar"_s)->isEnabled());
    QVERIFY(botao(u"Novo"_s)->isEnabled());
    // close() is refused while the edit page is shown, even with nothing changed.
    QVERIFY(!m_janela->close());
    QVERIFY(m_janela->isVisible());

    digitar(CampoNome, u"ANTONIO PAGADOR FILHO"_s);
    // Any change turns on Salvar and turns off Fechar and Novo, so unsaved work can only be saved
    // or cancelled.
    QVERIFY(botao(u"Salvar"_s)->isEnabled());
    QVERIFY(!botao(u"Fechar"_s)->isEnabled());
    QVERIFY(!botao(u"Novo"_s)->isEnabled());
    clicar(u"Cancelar"_s);
    QVERIFY(!naEdicao());
    // Cancel discards the typed name: the list still shows the stored one.
    QCOMPARE(nomeAtual(), u"ANTONIO PAGADOR"_s);

    // The unique-CPF box turns the INSS number off.
    clicar(u"Editar"_s);
    QVERIFY(campo(CampoNumeroInss)->isEnabled());
    // Clicked at (2, 2) rather than at the widget centre, near the box's top-left corner.
    QTest::mouseClick(test::fieldNamed<QCheckBox>(m_janela.get(), CampoCpfIdentificadorUnico), Qt::LeftButton,
                      {}, QPoint(2, 2));
    QVERIFY(!campo(CampoNumeroInss)->isEnabled());
    QVERIFY(botao(u"Salvar"_s)->isEnabled());
    clicar(u"Cancelar"_s);

    clicar(u"Fechar"_s);
    // Fechar from the list page closes the window.
    QVERIFY(!m_janela->isVisible());
}

void TstCadPessoalWindow::pensionerShowsThePensionGroup()
{
    // SILVEIRA is the seeded pensioner. Her form shows the pension payer group in place of the
    // address.
    selecionar(u"SILVEIRA"_s);
    clicar(u"Editar"_s);
    QVERIFY(campo(CampoCpfPagadorPensao)->isVisible());
    QVERIFY(!campo(CampoEndereco)->isVisible());
    // Choosing another type swaps the groups back at once, without a save.
    escolher(CampoTipoCadastro, TipoCadastro::Estagiario);
    QVERIFY(!campo(CampoCpfPagadorPensao)->isVisible());
    QVERIFY(campo(CampoEndereco)->isVisible());
    clicar(u"Cancelar"_s);

    clicar(u"Adicionar"_s);
    // A new person starts without the pension group.
    QVERIFY(!campo(CampoCpfPagadorPensao)->isVisible());
    QVERIFY(campo(CampoEndereco)->isVisible());
}

void TstCadPessoalWindow::deletionRefused()
{
    // Links ANTONIO PAGADOR to a payroll item, which is what blocks the deletion.
    test::inserirItemDeFolha(*m_dm, m_cpfA);
    selecionar(u"ANTONIO PAGADOR"_s);
    // The confirm question is answered yes, so the refusal comes from the payroll link and not
    // from the user.
    m_ui.confirmAnswers.enqueue(true);
    clicar(u"Excluir"_s);
    QCOMPARE(m_ui.messages,
             (QList<Message>{
                 {u"confirm"_s, u"Confirma exclusão de ANTONIO PAGADOR ?"_s},
                 {u"error"_s, u"O REGISTRO NÃO SERÁ EXCLUÍDO, POIS ESTÁ ASSOCIADO EM ALGUM PAGAMENTO!"_s}}));
    QCOMPARE(nomeAtual(), u"ANTONIO PAGADOR"_s);
    // All three seeded people remain.
    QCOMPARE(tabela()->model()->rowCount(), 3);
    // The audit table holds exactly the one line shown, written for the confirmed attempt.
    QCOMPARE(test::auditRows(*m_dm), QStringList{u"maria | EXCLUSÃO de Pessoa: ANTONIO PAGADOR ;"_s});
}

void TstCadPessoalWindow::search_data()
{
    // Clicks on the search-mode button before typing; each click moves it from Nome: to Matric: to
    // CPF: and back, so 3 clicks return to name.
    QTest::addColumn<int>("cliques");
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("encontrado");
    QTest::addColumn<QString>("mensagem");
    // "sil" matches both SILVA ANTONIO and SILVEIRA; the expected hit is SILVA ANTONIO.
    QTest::newRow("name") << 0 << u"Nome:"_s << u"sil"_s << u"SILVA ANTONIO"_s << QString();
    // The accented "SILVÉ" still finds SILVEIRA.
    QTest::newRow("name with accent") << 0 << u"Nome:"_s << u"SILVÉ"_s << u"SILVEIRA"_s << QString();
    QTest::newRow("name missing") << 0 << u"Nome:"_s << u"ZÉ"_s << QString() << u"Nome não encontrado."_s;
    QTest::newRow("registration") << 1 << u"Matric:"_s << u"4455"_s << u"ANTONIO PAGADOR"_s << QString();
    QTest::newRow("registration missing")
        << 1 << u"Matric:"_s << u"1"_s << QString() << u"Matrícula não encontrada."_s;
    QTest::newRow("CPF") << 2 << u"CPF:"_s << m_cpfA << u"ANTONIO PAGADOR"_s << QString();
    QTest::newRow("CPF missing") << 2 << u"CPF:"_s << u"12345678909"_s << QString()
                                 << u"CPF não encontrado."_s;
    QTest::newRow("back to name") << 3 << u"Nome:"_s << u"SILV"_s << u"SILVA ANTONIO"_s << QString();
}

void TstCadPessoalWindow::search()
{
    QFETCH(int, cliques);
    QFETCH(QString, rotulo);
    QFETCH(QString, texto);
    QFETCH(QString, encontrado);
    QFETCH(QString, mensagem);
    // The search starts from SILVEIRA, so a failed search can be seen to leave the selection
    // alone.
    selecionar(u"SILVEIRA"_s);
    for (int i = 0; i < cliques; ++i)
        clicar(botao(u"Nome:"_s) ? u"Nome:"_s : botao(u"Matric:"_s) ? u"Matric:"_s : u"CPF:"_s);
    QVERIFY(botao(rotulo));

    QLineEdit *caixa = campo(NomeCaixaBusca);
    caixa->setFocus();
    QTest::keyClicks(caixa, texto);
    // The box uppercases what is typed.
    QCOMPARE(caixa->text(), texto.toUpper());
    QTest::keyClick(caixa, Qt::Key_Return);
    if (mensagem.isEmpty()) {
        QVERIFY(m_ui.messages.isEmpty());
        QCOMPARE(nomeAtual(), encontrado);
    } else {
        QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, mensagem}}));
        QCOMPARE(nomeAtual(), u"SILVEIRA"_s);
    }
    tabela()->setFocus();
    // Leaving the box for another widget empties it.
    QVERIFY(caixa->text().isEmpty());
}

// ScriptedInteraction opens no window, so a bare QDialog takes activation the way a desktop
// message box would. The search text must survive that focus loss and be cleared only by a move to
// another field of the window.
void TstCadPessoalWindow::searchTextSurvivesTheMessage()
{
    QLineEdit *caixa = campo(NomeCaixaBusca);
    caixa->setFocus();
    QTest::keyClicks(caixa, u"ZÉ"_s);
    QTest::keyClick(caixa, Qt::Key_Return);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, u"Nome não encontrado."_s}}));
    // On the desktop the message is a window of its own that takes the focus.
    QDialog mensagem;
    mensagem.show();
    mensagem.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mensagem));
    QCOMPARE(caixa->text(), u"ZÉ"_s);
    mensagem.close();
    m_janela->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
    QCOMPARE(caixa->text(), u"ZÉ"_s);
    // Leaving for another field still clears it.
    tabela()->setFocus();
    QVERIFY(caixa->text().isEmpty());
}

void TstCadPessoalWindow::ctrlFGoesToTheSearchBox()
{
    tabela()->setFocus();
    // Ctrl+F from the table puts the focus in the search box.
    QTest::keyClick(tabela(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), campo(NomeCaixaBusca));
}

void TstCadPessoalWindow::reportRequests()
{
    // The reports are only requested through signals; the spies count them and hold their
    // arguments.
    QSignalSpy listar(m_janela.get(), &TfrmCadPessoal::listarPessoasRequested);
    QSignalSpy imprimir(m_janela.get(), &TfrmCadPessoal::imprimirPessoaRequested);
    QSignalSpy duplicados(m_janela.get(), &TfrmCadPessoal::duplicadosInssRequested);
    clicar(u"Listar Pessoas"_s);
    QCOMPARE(listar.count(), 1);
    selecionar(u"ANTONIO PAGADOR"_s);
    QTest::mouseClick(test::fieldNamed<QAbstractButton>(m_janela.get(), NomeBotaoImprimir), Qt::LeftButton);
    QCOMPARE(imprimir.count(), 1);
    // The print request carries the selected person's CPF as plain digits.
    QCOMPARE(imprimir.first().first().toString(), m_cpfA);

    // Typing a number another person holds asks for the report of its holders.
    SqlQuery(m_dm->connection(),
             u"UPDATE tbl_cadpessoal SET numdocinss_cadpessoal = :n WHERE cpf_cadpessoal = :c"_s)
        .bind({{u"n"_s, test::pisValido(u"1250000000"_s)}, {u"c"_s, m_cpfA}})
        .exec();
    clicar(u"Adicionar"_s);
    QTest::keyClicks(campo(CampoCpf), m_cpfNovo);
    digitar(CampoNumeroInss, test::pisValido(u"1250000000"_s));
    QCOMPARE(m_ui.texts(), QStringList{u"O Documento de INSS fornecido já está cadastrado. Clique em OK para "
                                       u"visualizar a redundância."_s});
    QCOMPARE(duplicados.count(), 1);
    // The duplicate report gets the typed document number first, then the CPF of the person being
    // edited.
    QCOMPARE(duplicados.first(), (QVariantList{test::pisValido(u"1250000000"_s), m_cpfNovo}));
}

QTEST_MAIN(TstCadPessoalWindow)
#include "tst_cadpessoalwindow.moc"
