// The audit trail of the sheets and their items: every insert, change, deletion, duplication,
// reopening and project link names its record and is written in the same transaction as the
// change; a change whose event cannot be stored is not stored either.
#include "common/registertypes.h"
#include "db/dberror.h"
#include "hr/hrdirectory.h"
#include "payroll/tdmitemfolha.h"
#include "tst_folhafixture.h"

#include <functional>

using namespace kelm;
using namespace kelm::test;

namespace
{

const QString cpfAna = QStringLiteral("11144477735");

DadosItem porValor(const QString &bruto)
{
    DadosItem dados;
    dados.tipoCadastro = TipoCadastro::Autonomo;
    dados.funcao = QStringLiteral("NENHUMA");
    dados.quantidade = Money::fromReais(1);
    dados.bruto = *Money::parseInvariant(bruto);
    dados.valorUnidade = dados.bruto;
    return dados;
}

TdmItemFolha::DialogoItem dialogo(const DadosItem &dados)
{
    return [dados](const PessoaItem &, const std::optional<ItemFolha> &) { return dados; };
}

} // namespace

class TestPayrollAudit : public QObject, private FolhaFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { tearDown(); }
    void eventsNameTheRecord_data();
    void eventsNameTheRecord();
    void noEventNoChange_data();
    void noEventNoChange();

private:
    using Action = std::function<void(TestPayrollAudit &)>;
    struct Case {
        const char *name;
        Action action;
        QStringList expected; // events of maria; %1 is the first sheet's number, %2 the second's
    };
    static const QList<Case> &cases();

    TdmItemFolha itens() { return TdmItemFolha(*m_dm, m_hr, m_ui); }

    LocalHrDirectory m_hr{std::function<QSqlDatabase()>([this] { return db(); })};
    int m_folha = 0; // "FOLHA DE MARÇO", stored before each case
};

void TestPayrollAudit::init()
{
    setUp();
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), QStringLiteral("237"), QStringLiteral("01"));
    m_folha = store(validSheet());
    QVERIFY(m_folha > 0);
}

const QList<TestPayrollAudit::Case> &TestPayrollAudit::cases()
{
    static const QList<Case> all{
        {"sheet: change names the fields",
         [](TestPayrollAudit &t) {
             Folha folha = *t.m_folhas->ler(t.m_folha);
             folha.nome = QStringLiteral("FOLHA DE ABRIL");
             folha.periodo = QStringLiteral("Abril");
             folha.dtFim = QDate(2024, 4, 30);
             QCOMPARE(t.m_folhas->salvar(folha), std::nullopt);
             QCOMPARE(t.m_folhas->salvar(folha), std::nullopt);
         },
         {QStringLiteral(
              "ALTERAÇÃO da Folha %1 - FOLHA DE ABRIL (Abril) - campos: Nome da Folha (antes FOLHA "
              "DE MARÇO), Mês Referência (antes Março), Dt. final ;"),
          QStringLiteral("ALTERAÇÃO da Folha %1 - FOLHA DE ABRIL (Abril) ;")}},
        {"sheet: insert, then deletion by an administrator",
         [](TestPayrollAudit &t) {
             const int outra = t.store(t.validSheet(QStringLiteral("FOLHA EXTRA")));
             QCOMPARE(outra, t.m_folha + 1);
             t.login(NivelAdministrador);
             t.m_ui.confirmAnswers.enqueue(true);
             QVERIFY(t.m_folhas->excluir(outra));
         },
         {QStringLiteral("INCLUSÃO da Folha %2 - FOLHA EXTRA (Março) ;"),
          QStringLiteral("EXCLUSÃO da Folha %2 ;")}},
        {"sheet: duplication and reopening",
         [](TestPayrollAudit &t) {
             t.insertItem(t.m_folha, cpfAna, QStringLiteral("01"));
             QCOMPARE(t.m_folhas->duplicar(t.m_folha, [](int) { return true; }), t.m_folha + 1);
             execSql(t.db(), QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1 WHERE cod_folha = %1")
                                 .arg(t.m_folha));
             t.login(NivelAdministrador);
             t.m_ui.confirmAnswers.enqueue(true);
             QVERIFY(t.m_folhas->reabrir(t.m_folha));
         },
         {QStringLiteral(
              "Duplicação de folha de pagamento; Código da Folha: %1; Nova folha: %2; Itens copiados: 1;"),
          QStringLiteral("Reabertura de folha de pagamento; Código da Folha: %1;")}},
        {"sheet: project linked, replaced, unlinked",
         [](TestPayrollAudit &t) {
             execSql(t.db(), QStringLiteral("INSERT INTO tbl_projeto (cod_projeto, nome_projeto) VALUES "
                                            "(71, 'CENSO'), (72, 'SAÚDE NA ESCOLA')"));
             t.m_folhas->vincularProjeto(t.m_folha, std::nullopt, 71);
             t.m_folhas->vincularProjeto(t.m_folha, 71, 72);
             t.m_folhas->desvincularProjeto(t.m_folha, 72);
         },
         {QStringLiteral("VÍNCULO da Folha %1 ao Projeto 71 - CENSO ;"),
          QStringLiteral(
              "VÍNCULO da Folha %1 ao Projeto 72 - SAÚDE NA ESCOLA, no lugar do Projeto 71 - CENSO ;"),
          QStringLiteral("DESVÍNCULO da Folha %1 do Projeto 72 - SAÚDE NA ESCOLA ;")}},
        {"item: insert, change, delete",
         [](TestPayrollAudit &t) {
             TdmItemFolha dados = t.itens();
             QVERIFY(dados.adicionar(t.m_folha, cpfAna, dialogo(porValor(QStringLiteral("1500")))));
             DadosItem outro = porValor(QStringLiteral("1234.5"));
             outro.funcao = QStringLiteral("PLANTÃO");
             QVERIFY(dados.editar(t.m_folha, cpfAna, dialogo(outro)));
             QVERIFY(dados.editar(t.m_folha, cpfAna, dialogo(outro)));
             t.m_ui.confirmAnswers.enqueue(true);
             QVERIFY(dados.remover(t.m_folha, cpfAna));
         },
         {QStringLiteral(
              "INCLUSÃO de Item da Folha %1: ANA LIMA - CPF 111.444.777-35 - Valor Bruto 1.500,00 ;"),
          QStringLiteral(
              "ALTERAÇÃO de Item da Folha %1: ANA LIMA - CPF 111.444.777-35 - Função PLANTÃO (antes "
              "NENHUMA), Valor Bruto 1.234,50 (antes 1.500,00) ;"),
          QStringLiteral("ALTERAÇÃO de Item da Folha %1: ANA LIMA - CPF 111.444.777-35 ;"),
          QStringLiteral("EXCLUSÃO de Item da Folha %1: ANA LIMA - CPF 111.444.777-35 ;")}},
    };
    return all;
}

void TestPayrollAudit::eventsNameTheRecord_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void TestPayrollAudit::eventsNameTheRecord()
{
    QFETCH(int, index);
    const QStringList before = auditRows(*m_dm);
    m_ui.clear();
    cases().at(index).action(*this);
    if (QTest::currentTestFailed())
        return;
    QStringList expected;
    for (const QString &event : cases().at(index).expected) {
        QString text = event;
        text.replace(QStringLiteral("%1"), QString::number(m_folha));
        text.replace(QStringLiteral("%2"), QString::number(m_folha + 1));
        expected.append(QStringLiteral("maria | ") + text);
    }
    QCOMPARE(auditRows(*m_dm).mid(before.size()), expected);
}

void TestPayrollAudit::noEventNoChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("items"); // items stored before the attempt, and still after it
    QTest::newRow("new sheet") << QStringLiteral("sheet") << 0;
    QTest::newRow("new item") << QStringLiteral("item") << 0;
    QTest::newRow("sheet deleted") << QStringLiteral("sheet deletion") << 1;
    QTest::newRow("item removed") << QStringLiteral("item removal") << 1;
}

// Without the history table the change fails with the database's message and nothing is kept.
void TestPayrollAudit::noEventNoChange()
{
    QFETCH(QString, kind);
    QFETCH(int, items);
    if (items > 0)
        insertItem(m_folha, cpfAna, QStringLiteral("01"));
    login(NivelAdministrador);
    const int sheets = count(QStringLiteral("tbl_folha"));
    execSql(db(), test::dropTableStatement(QStringLiteral("tbl_audit")));
    m_ui.clear();
    if (kind == QStringLiteral("sheet")) {
        Folha folha = validSheet(QStringLiteral("FOLHA EXTRA"));
        QVERIFY(m_folhas->salvar(folha));
    } else if (kind == QStringLiteral("item")) {
        TdmItemFolha dados = itens();
        QVERIFY(!dados.adicionar(m_folha, cpfAna, dialogo(porValor(QStringLiteral("10")))));
    } else if (kind == QStringLiteral("sheet deletion")) {
        m_ui.confirmAnswers.enqueue(true);
        QVERIFY(!m_folhas->excluir(m_folha));
    } else {
        m_ui.confirmAnswers.enqueue(true);
        QVERIFY(!itens().remover(m_folha, cpfAna));
    }
    const QList<test::ScriptedInteraction::Message> shown = m_ui.messages;
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.constLast().kind, QStringLiteral("error"));
    QCOMPARE(count(QStringLiteral("tbl_folha")), sheets);
    QCOMPARE(count(QStringLiteral("tbl_itemfolha")), items);
}

QTEST_GUILESS_MAIN(TestPayrollAudit)
#include "tst_payrollaudit.moc"
