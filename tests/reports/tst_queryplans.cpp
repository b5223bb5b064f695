// The queries that read one period's or one sheet's items must reach them through the sheets:
// a plan that scans every item, or walks all of them person by person, costs the whole table
// on an archive of a million items. SQLite's own EXPLAIN QUERY PLAN is the judge; the plans do
// not depend on the amount of data (no statistics are gathered), so a small file shows them.
#include "files/consolidadordados.h"
#include "files/consolidadorlinhas.h"
#include "files/dirfconsulta.h"
#include "files/gfip.h"
#include "fixtures.h"
#include "pagamentosfixture.h"
#include "reports/folhareportdados.h"
#include "reports/pagamentos.h"
#include "reports/rendimentos.h"
#include "statementlog.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace kelm;
using namespace kelm::test::pagamentos;

namespace
{

using Consulta = std::function<void(TdmPrincipal &)>;

// Two people of different types, so every sheet has items of more than one person and more than
// one type.
const QString CpfAna = QStringLiteral("52998224725");
const QString CpfBia = QStringLiteral("11144477735");

// The names a statement gives the items table ("tbl_itemfolha i" → "i"), and the table's own.
QStringList nomesDosItens(const QString &sql)
{
    // Captures the word after the table name, with or without AS. For example, "FROM tbl_itemfolha
    // i WHERE" gives "i". When the table has no alias, the word caught is the next keyword, such
    // as "WHERE".
    static const QRegularExpression alias(QStringLiteral("tbl_itemfolha(?:\\s+AS)?\\s+([A-Za-z_]\\w*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Keywords that the alias pattern can catch after an unaliased table. They are compared in
    // upper case and dropped, so only real aliases remain.
    static const QStringList palavras = {
        QStringLiteral("WHERE"), QStringLiteral("JOIN"),  QStringLiteral("LEFT"),  QStringLiteral("CROSS"),
        QStringLiteral("INNER"), QStringLiteral("ON"),    QStringLiteral("GROUP"), QStringLiteral("ORDER"),
        QStringLiteral("USING"), QStringLiteral("UNION"), QStringLiteral("LIMIT"), QStringLiteral("SET"),
        QStringLiteral("VALUES")};
    // The table's own name is always kept, because a plan step on an unaliased table names the
    // table itself.
    QStringList nomes{QStringLiteral("tbl_itemfolha")};
    for (auto it = alias.globalMatch(sql); it.hasNext();) {
        const QString nome = it.next().captured(1);
        if (!palavras.contains(nome.toUpper()))
            nomes.append(nome);
    }
    return nomes;
}

} // namespace

// init runs before every data row, so each query is planned against a freshly built database.
class TestQueryPlans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void itemsAreReachedThroughTheirSheets_data();
    void itemsAreReachedThroughTheirSheets();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    // Id of the first March sheet. The data rows hard-code it as 1.
    qint64 m_marco = 0;
};

void TestQueryPlans::init()
{
    // The whole test is skipped on PostgreSQL, because only SQLite's plan text is parsed here.
    KELM_SKIP_ON_POSTGRES("reads SQLite's own query plans; the server plans its own way");
    // The old database object is destroyed before the folder that holds it is replaced.
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    TdmPrincipal &dm = *m_dm;
    addPerson(dm, CpfAna, QStringLiteral("ANA LIMA"), QStringLiteral("12345678919"),
              QStringLiteral("AUTÔNOMO"));
    addPerson(dm, CpfBia, QStringLiteral("BIA COSTA"), QStringLiteral("12345678900"),
              QStringLiteral("BOLSISTA - ISENTO DO IR"));
    const QVariantMap marco{{QStringLiteral("dtLiquidDef"), QStringLiteral("2010-03-20 00:00:00")},
                            {QStringLiteral("dtliquid_folha"), QStringLiteral("2010-03-20 00:00:00")},
                            {QStringLiteral("dtprevpag_folha"), QStringLiteral("2010-03-10 00:00:00")},
                            {QStringLiteral("dtini_folha"), QStringLiteral("2010-03-01 00:00:00")}};
    // Two closed sheets in March 2010 and one in December 2009, all linked to one project. Each
    // sheet gets one item for Ana and one for Bia, so every query has rows in more than one sheet
    // and for more than one person.
    m_marco = addSheet(dm, true, QStringLiteral("2010-03-15 00:00:00"), marco);
    const qint64 outra = addSheet(dm, true, QStringLiteral("2010-03-16 00:00:00"), marco);
    const qint64 anterior = addSheet(dm, true, QStringLiteral("2009-12-15 00:00:00"));
    const qint64 projeto = addProject(dm, QStringLiteral("PROJETO"));
    for (const qint64 folha : {m_marco, outra, anterior}) {
        linkProject(dm, folha, projeto);
        const QVariantMap datas{
            {QStringLiteral("dtliquid_folha"), QStringLiteral("2010-03-20 00:00:00")},
            {QStringLiteral("dtprevpag_itemfolha"), QStringLiteral("2010-03-10 00:00:00")}};
        addItem(dm, folha, CpfAna, QStringLiteral("AUTÔNOMO"),
                {{QStringLiteral("salbruto_itemfolha"), QStringLiteral("1.000,00")},
                 {QStringLiteral("descinss_itemfolha"), QStringLiteral("110,00")}},
                datas);
        addItem(dm, folha, CpfBia, QStringLiteral("BOLSISTA - ISENTO DO IR"),
                {{QStringLiteral("salbruto_itemfolha"), QStringLiteral("500,00")},
                 {QStringLiteral("descinss_itemfolha"), QStringLiteral("55,00")}},
                datas);
    }
    // The data rows pass sheet number 1 directly, so this check keeps them pointing at the March
    // sheet.
    QCOMPARE(m_marco, 1);
    // Gives the Calculo table a row pairing sheet 1 with the second March sheet.
    execSql(dm.connection(),
            QStringLiteral("INSERT INTO Calculo (codFolhaCalc, codFolhaOutro) VALUES (%1, %2)")
                .arg(m_marco)
                .arg(outra));
}

void TestQueryPlans::itemsAreReachedThroughTheirSheets_data()
{
    QTest::addColumn<Consulta>("consulta");
    // For one person's statement, reaching that person's items by CPF is the right way.
    QTest::addColumn<bool>("umaPessoa");
    // Adds one data row. umaPessoa defaults to false, which forbids reaching items through the CPF
    // index.
    const auto linha = [](const char *nome, Consulta consulta, bool umaPessoa = false) {
        QTest::newRow(nome) << consulta << umaPessoa;
    };
    linha("DIRF of a year", [](TdmPrincipal &dm) { dirfSomas(dm.connection(), 2010); });
    linha("GFIP of a month", [](TdmPrincipal &dm) { consultaGfip(dm.connection(), {3, 2010}); });
    linha("income statements of everybody",
          [](TdmPrincipal &dm) { buildRendimentosTodosReport(dm, QStringLiteral("2010")); });
    linha(
        "income statement of one person",
        [](TdmPrincipal &dm) { buildRendimentosCpfReport(dm, CpfAna, QStringLiteral("2010")); }, true);
    linha(
        "payments of one person",
        [](TdmPrincipal &dm) { buildPagamentosCpfReport(dm, CpfAna, QStringLiteral("2010")); }, true);
    linha("sheets paid in a year",
          [](TdmPrincipal &dm) { buildFolhasAnoReport(dm, QStringLiteral("2010")); });
    // The first sheet of a new file is number 1 (init checks it).
    linha("other payments of a sheet's people, INSS",
          [](TdmPrincipal &dm) { outrosPagamentosInss(dm, 1, QDate(2010, 3, 1)); });
    linha("other payments of a sheet's people, income tax",
          [](TdmPrincipal &dm) { outrosPagamentosIr(dm, 1, QDate(2010, 3, 1)); });
    linha("a sheet's items by type", [](TdmPrincipal &dm) { itensPorTipo(dm, 1, false); });
    linha("a sheet's consolidator lines",
          [](TdmPrincipal &dm) { consolidador::linhasExportacao(dm.connection(), 1, QDate(2010, 3, 1)); });
    // The project added in init is taken as the last one in listaProjetos.
    linha("sheets of a project", [](TdmPrincipal &dm) {
        buildFolhasProjetoReport(dm, QString::number(listaProjetos(dm).constLast().codigo),
                                 QStringLiteral("2010"));
    });
}

void TestQueryPlans::itemsAreReachedThroughTheirSheets()
{
    QFETCH(Consulta, consulta);
    QFETCH(bool, umaPessoa);
    QStringList statements;
    {
        // The log records the statements the query runs only while it exists. It is closed before
        // any plan is asked for, so the EXPLAIN statements are not recorded too.
        test::StatementLog log(m_dm->connection());
        consulta(*m_dm);
        statements = log.statements();
    }
    int itemQueries = 0;
    for (const QString &sql : std::as_const(statements)) {
        // Only SELECT statements that name the items table are judged; writes and other tables are
        // skipped.
        if (!sql.contains(QStringLiteral("tbl_itemfolha"), Qt::CaseInsensitive) ||
            !sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
            continue;
        ++itemQueries;
        const QStringList plan = test::queryPlan(m_dm->connection(), sql);
        // The failure message shows the statement followed by its plan steps, one per indented
        // line.
        const QString shown = sql + QStringLiteral("\n  ") + plan.join(QStringLiteral("\n  "));
        for (const QString &nome : nomesDosItens(sql)) {
            for (const QString &passo : plan) {
                // 5 is the length of "SCAN ". With alias "i", "SCAN i" or "SCAN i USING INDEX x"
                // counts as reading every item, while "SCAN item" does not, because the character
                // after the name must be a space or the end.
                const bool varre = passo.startsWith(QStringLiteral("SCAN %1").arg(nome)) &&
                                   (passo.size() == 5 + nome.size() || passo.at(5 + nome.size()) == u' ');
                QVERIFY2(!varre, qPrintable(QStringLiteral("every item is read:\n") + shown));
                // A SEARCH of the items that goes through the CPF index walks them person by
                // person. That is allowed only for the one-person rows.
                const bool porPessoa = passo.startsWith(QStringLiteral("SEARCH %1 ").arg(nome)) &&
                                       passo.contains(QStringLiteral("idx_itemfolha_cpf"));
                QVERIFY2(umaPessoa || !porPessoa,
                         qPrintable(QStringLiteral("items are walked person by person:\n") + shown));
            }
        }
    }
    // At least one statement must have read the items, or the row would pass without testing
    // anything.
    QVERIFY(itemQueries > 0);
}

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "tst_queryplans.moc"
