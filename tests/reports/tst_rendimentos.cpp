/*
 * Tests the yearly income statement for one CPF and for everyone, the commands that print it, and
 * the CPF and year checks. init builds a fresh database for each test, with the clock pinned, a
 * sector, three people and six sheets, one of them still open, plus their items. Each report is
 * printed to text and its lines are checked in order. A ScriptedInteraction stands in for the user
 * and records the error messages and the number of previews that imprimeRendimentosCpf and
 * imprimeRendimentosTodos produce.
 */
#include "fixtures.h"
#include "pagamentosfixture.h"
#include "printedreport.h"
#include "reports/rendimentos.h"
#include "reports/reportrenderer.h"
#include "scriptedinteraction.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace kelm::test::pagamentos;

namespace
{

// The CPFs of the three people whose payments init sets up.
const QString Ana = QStringLiteral("11144477735");
const QString Bruno = QStringLiteral("98765432100");
const QString Carla = QStringLiteral("12345678909");

using Printed = test::PrintedReport;

Printed print(const Report &report)
{
    return test::printReport(report);
}

using test::verifyInOrder;

} // namespace

class TestRendimentos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void statementForOneCpf();
    void statementForAll();
    void nothingToPrint_data();
    void nothingToPrint();
    void commandsPreview();
    void inputChecks_data();
    void inputChecks();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

// Base year 2010. Ana: January (paid for December 2009), two taxable types in March
// (one of them "SERVIDOR (SEM INSS E SEM IR)"), an exempt scholarship in March, a
// December 2009 payment and an open sheet. Bruno: an exempt allowance although his
// register now says AUTÔNOMO. Carla: only an open sheet.
void TestRendimentos::init()
{
    // A new folder and database for every test, so no test sees another's data.
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    // Footers print this moment as "10/02/2011 09:05".
    m_dm->database().pinClock(QDateTime(QDate(2011, 2, 10), QTime(9, 5)));
    TdmPrincipal &dm = *m_dm;
    setSector(dm, QStringLiteral("SETOR DE PAGAMENTO"), QStringLiteral("RUA DIREITA, 100"),
              QStringLiteral("3132214455"));
    addPerson(dm, Ana, QStringLiteral("ANA LIMA"), QStringLiteral("12345678901"));
    addPerson(dm, Bruno, QStringLiteral("BRUNO COSTA"), QStringLiteral("00000000000"));
    addPerson(dm, Carla, QStringLiteral("CARLA NUNES"), QStringLiteral("10987654321"));

    // Paid in January 2010 for December 2009. It counts in base year 2010 because the year follows
    // the payment date.
    const qint64 janeiro = addSheet(dm, true, QStringLiteral("2010-01-15 00:00:00"),
                                    {{QStringLiteral("periodo_folha"), QStringLiteral("DEZEMBRO/2009")}});
    const qint64 marco = addSheet(dm, true, QStringLiteral("2010-03-10 00:00:00"),
                                  {{QStringLiteral("periodo_folha"), QStringLiteral("MARÇO/2010")}});
    const qint64 marco2 = addSheet(dm, true, QStringLiteral("2010-03-25 00:00:00"),
                                   {{QStringLiteral("periodo_folha"), QStringLiteral("MARÇO/2010")}});
    const qint64 bolsa = addSheet(dm, true, QStringLiteral("2010-03-28 00:00:00"),
                                  {{QStringLiteral("periodo_folha"), QStringLiteral("MARÇO/2010")}});
    // Paid in December 2009, so it stays out of base year 2010.
    const qint64 anterior = addSheet(dm, true, QStringLiteral("2009-12-20 00:00:00"),
                                     {{QStringLiteral("periodo_folha"), QStringLiteral("DEZEMBRO/2009")}});
    // The false flag makes this sheet open. Its items are left out of every statement.
    const qint64 aberta = addSheet(dm, false, QStringLiteral("2010-03-20 00:00:00"),
                                   {{QStringLiteral("periodo_folha"), QStringLiteral("MARÇO/2010")}});

    const QString autonomo = QStringLiteral("AUTÔNOMO");
    addItem(dm, janeiro, Ana, autonomo,
            {{"salbruto_itemfolha", "1.000,00"},
             {"descinss_itemfolha", "110,00"},
             {"descir_itemfolha", "15,00"}});
    // This item has no INSS. Its descprev value of 55,00 goes to the RioPrev column.
    addItem(dm, marco, Ana, QStringLiteral("SERVIDOR (SEM INSS E SEM IR)"),
            {{"salbruto_itemfolha", "500,00"}, {"descprev_itemfolha", "55,00"}});
    addItem(
        dm, marco2, Ana, autonomo,
        {{"salbruto_itemfolha", "300,00"}, {"descinss_itemfolha", "33,00"}, {"descir_itemfolha", "1,50"}});
    // A scholarship type, so its 400,00 goes to the exempt section.
    addItem(dm, bolsa, Ana, QStringLiteral("BOLSISTA - ISENTO DO IR"), {{"salbruto_itemfolha", "400,00"}});
    addItem(dm, anterior, Ana, autonomo, {{"salbruto_itemfolha", "999,00"}});
    addItem(dm, aberta, Ana, autonomo, {{"salbruto_itemfolha", "777,00"}});
    // Bruno's only item has an allowance type, which is exempt. Its negative tax of -2,00 prints
    // as given.
    addItem(dm, marco, Bruno, QStringLiteral("SERVIDOR - AJUDA DE CUSTO"),
            {{"salbruto_itemfolha", "250,00"}, {"descir_itemfolha", "-2,00"}});
    addItem(dm, aberta, Carla, autonomo, {{"salbruto_itemfolha", "100,00"}});
}

// Taxable totals: income 1.000 + 300 + 500 = 1.800,00, INSS 110 + 33 = 143,00, RioPrev 55,00, tax
// 15 + 1,50 = 16,50. Within March, the AUTÔNOMO line (300,00) comes before the SERVIDOR line
// (500,00), following the type order.
void TestRendimentos::statementForOneCpf()
{
    const Printed printed = print(buildRendimentosCpfReport(*m_dm, Ana, QStringLiteral("2010")));
    QCOMPARE(printed.pages, 1);
    verifyInOrder(
        printed.text,
        {
            QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
            QStringLiteral("Comprovante de Rendimentos e de"),
            QStringLiteral("CNPJ: 76.281.935/0002-68"),
            QStringLiteral("SETOR DE PAGAMENTO"),
            QStringLiteral("Retenção de Imposto de Renda na Fonte"),
            QStringLiteral("RUA DIREITA, 100"),
            QStringLiteral("(31) 3221-4455"),
            QStringLiteral("Ano Base: 2010 CPF: 111.444.777-35 Nit/Pis/Pasep: 12345678901"),
            QStringLiteral("Nome: ANA LIMA"),
            QStringLiteral("Rendimentos do trabalho sem vínculo empregatício"),
            QStringLiteral("Rendimentos Tributáveis"),
            QStringLiteral("Mês de pgto. Mês de Referência Rendimentos INSS RioPrev Imposto Retido na Fonte"),
            // Paid in January 2010 for December 2009: base year 2010.
            QStringLiteral("01/2010 DEZEMBRO/2009 1.000,00 110,00 0,00 15,00"),
            // Two types in one month: a line each, by type.
            QStringLiteral("03/2010 MARÇO/2010 300,00 33,00 0,00 1,50"),
            QStringLiteral("03/2010 MARÇO/2010 500,00 0,00 55,00 0,00"),
            QStringLiteral("Totais: 1.800,00 143,00 55,00 16,50"),
            QStringLiteral("Rendimentos Isentos e Não-Tributáveis"),
            QStringLiteral("Mês de pgto. Mês de Referência Rendimentos INSS Imposto Retido na Fonte"),
            QStringLiteral("03/2010 MARÇO/2010 400,00 0,00 0,00"),
            QStringLiteral("Totais: 400,00 0,00 0,00"),
            QStringLiteral("KELM - Sistema de Pagamento"),
            QStringLiteral("Impresso em: 10/02/2011 09:05"),
        });
    // December 2009, the open sheet and the other people stay out; no page count.
    for (const QString &absent : {QStringLiteral("999,00"), QStringLiteral("777,00"),
                                  QStringLiteral("250,00"), QStringLiteral("Página")})
        QVERIFY2(!printed.text.contains(absent), qPrintable(absent));
}

// In the statement for everyone, Ana's two March taxable types merge into one line: 300 + 500 =
// 800,00, INSS 33,00, RioPrev 55,00, tax 1,50. The totals stay the same as in the single-CPF
// statement.
void TestRendimentos::statementForAll()
{
    const Printed printed = print(buildRendimentosTodosReport(*m_dm, QStringLiteral("2010")));
    // One person a page, by name; Carla was paid on an open sheet only.
    QCOMPARE(printed.pages, 2);
    verifyInOrder(printed.pageTexts.at(0),
                  {
                      QStringLiteral("Comprovante de Rendimentos e de"),
                      QStringLiteral("Ano Base: 2010 CPF: 111.444.777-35"),
                      QStringLiteral("Nome: ANA LIMA"),
                      QStringLiteral("01/2010 DEZEMBRO/2009 1.000,00 110,00 0,00 15,00"),
                      // The month's taxable types merged into one line.
                      QStringLiteral("03/2010 MARÇO/2010 800,00 33,00 55,00 1,50"),
                      QStringLiteral("Totais: 1.800,00 143,00 55,00 16,50"),
                      QStringLiteral("03/2010 MARÇO/2010 400,00 0,00 0,00"),
                      QStringLiteral("Totais: 400,00 0,00 0,00"),
                      QStringLiteral("Impresso em: 10/02/2011 09:05"),
                  });
    QVERIFY(!printed.pageTexts.at(0).contains(QStringLiteral("BRUNO")));
    // Bruno has no taxable item, yet his taxable section still prints with zero totals.
    verifyInOrder(printed.pageTexts.at(1),
                  {
                      QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
                      QStringLiteral("Comprovante de Rendimentos e de"),
                      QStringLiteral("Ano Base: 2010 CPF: 987.654.321-00 Nit/Pis/Pasep: 00000000000"),
                      QStringLiteral("Nome: BRUNO COSTA"),
                      QStringLiteral("Rendimentos Tributáveis"),
                      QStringLiteral("Totais: 0,00 0,00 0,00 0,00"),
                      QStringLiteral("Rendimentos Isentos e Não-Tributáveis"),
                      // Exempt by the item's type, whatever the register says now.
                      QStringLiteral("03/2010 MARÇO/2010 250,00 0,00 -2,00"),
                      QStringLiteral("Totais: 250,00 0,00 -2,00"),
                  });
    QVERIFY(!printed.text.contains(QStringLiteral("CARLA")));
}

// An empty CPF selects the everybody command in nothingToPrint.
void TestRendimentos::nothingToPrint_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message");
    const QString porCpf = QStringLiteral("Não existem registros para este CPF no Ano informado.");
    const QString todos = QStringLiteral("Não existem registros para este Ano Base.");
    // Carla's only payment is on an open sheet, so she has no records for 2010. For the everybody
    // command, a year that is not a number, or an empty one, gives the same no-records message as
    // a year without payments.
    QTest::newRow("only open sheets") << Carla << "2010" << porCpf;
    QTest::newRow("other year") << Ana << "2011" << porCpf;
    QTest::newRow("all, year without payments") << QString() << "2011" << todos;
    QTest::newRow("all, year not a number") << QString() << "20x0" << todos;
    QTest::newRow("all, empty year") << QString() << "" << todos;
}

void TestRendimentos::nothingToPrint()
{
    QFETCH(QString, cpf);
    QFETCH(QString, year);
    QFETCH(QString, message);
    test::ScriptedInteraction ui;
    const bool shown = cpf.isEmpty() ? imprimeRendimentosTodos(*m_dm, ui, year)
                                     : imprimeRendimentosCpf(*m_dm, ui, cpf, year);
    // Nothing to print means the command returns false, shows exactly one error message and opens
    // no preview.
    QVERIFY(!shown);
    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{{QStringLiteral("error"), message}}));
    QCOMPARE(ui.previews, 0);
}

void TestRendimentos::commandsPreview()
{
    test::ScriptedInteraction ui;
    // Spaces around the CPF and the year are accepted. Bruno has an exempt payment in 2010, so a
    // preview opens.
    QVERIFY(imprimeRendimentosCpf(*m_dm, ui, QStringLiteral(" 98765432100 "), QStringLiteral("2010 ")));
    QVERIFY(imprimeRendimentosTodos(*m_dm, ui, QStringLiteral("2010")));
    QCOMPARE(ui.previews, 2);
    QVERIFY(ui.messages.isEmpty());
}

// An empty field column means the input is accepted. The CPF is checked first: a bad CPF with an
// empty year reports the CPF field. A year must have four digits and not be zero, so "10" and
// "0000" are refused.
void TestRendimentos::inputChecks_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("field"); // empty: accepted
    QTest::addColumn<QString>("message");
    const QString cpfInvalido = QStringLiteral("O CPf digitado é inválido!");
    const QString anoInvalido = QStringLiteral("O Ano digitado é inválido.");
    QTest::newRow("valid") << Ana << "2010"
                           << ""
                           << "";
    QTest::newRow("empty CPF") << ""
                               << "2010"
                               << "CPF:" << cpfInvalido;
    QTest::newRow("wrong check digit") << "11144477736"
                                       << "2010"
                                       << "CPF:" << cpfInvalido;
    QTest::newRow("CPF before year") << "11144477736"
                                     << ""
                                     << "CPF:" << cpfInvalido;
    QTest::newRow("empty year") << Ana << ""
                                << "Ano Base:" << anoInvalido;
    QTest::newRow("letters") << Ana << "20x0"
                             << "Ano Base:" << anoInvalido;
    QTest::newRow("two digits") << Ana << "10"
                                << "Ano Base:" << anoInvalido;
    QTest::newRow("year zero") << Ana << "0000"
                               << "Ano Base:" << anoInvalido;
}

void TestRendimentos::inputChecks()
{
    QFETCH(QString, cpf);
    QFETCH(QString, year);
    QFETCH(QString, field);
    QFETCH(QString, message);
    test::ScriptedInteraction ui;
    // The refusal names the field and its message. verificaCpfAno shows nothing itself, so the
    // interaction must stay without messages.
    const auto refused = verificaCpfAno(cpf, year, ui);
    if (field.isEmpty())
        QVERIFY(!refused);
    else
        QCOMPARE(refused, (FieldError{field, message}));
    QVERIFY(ui.messages.isEmpty());
}

QTEST_MAIN(TestRendimentos)
#include "tst_rendimentos.moc"
