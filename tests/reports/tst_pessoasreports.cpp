/*
 * Tests the personnel listing, the single-person record and the duplicated INSS number listing.
 * Each test makes its own temporary data folder and database with the clock pinned to PrintMoment.
 * It inserts people through PessoaBuilder, builds a Report, prints it to text through printReport,
 * and checks that the expected lines come in order with verifyInOrder. Because the clock is
 * pinned, every "Impresso em" footer is known in advance: the listings show the date and the time,
 * and the single-person record shows the date only.
 */
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "printedreport.h"
#include "reports/cadastropessoalreport.h"
#include "reports/duplicadosinssreport.h"
#include "reports/pessoasreport.h"
#include "reports/reportrenderer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

// Every database in this file is pinned to this moment. The printed footers show it to the minute,
// as 12/03/2010 14:30, so the seconds never reach the text.
const QDateTime PrintMoment(QDate(2010, 3, 12), QTime(14, 30, 15));

// Inserts a person with only the fields the listings need. Payment form "03" and document kind 1
// print as "CRÉDITO EM CONTA EM OUTROS BANCOS" and "NIT" (see joinedDescriptions_data). The
// eleven-zero default INSS number is replaced only where the duplicates test needs one shared
// number.
void insertPerson(TdmPrincipal &dm, const QString &cpf, const QString &name, const QString &type,
                  const QString &numDocInss = QStringLiteral("00000000000"))
{
    test::PessoaBuilder(cpf)
        .nome(name)
        .tipo(type)
        .numDocInss(numDocInss)
        .formaPagamento(QStringLiteral("03"))
        .docInss(1)
        .insert(dm.connection());
}

// A complete person: an "AUTÔNOMO" paid at Bradesco with a PIS.
test::PessoaBuilder fullPerson()
{
    // The builder is returned before it is inserted, so a caller can change docInss or
    // formaPagamento and then insert it, as joinedDescriptions and recordWithoutKnownDocumentKind
    // do. Kind 2 with form "01" prints as PIS paid at Bradesco.
    test::PessoaBuilder person(QStringLiteral("12345678909"));
    person.nome(QStringLiteral("JOAO D'AVILA-SOUZA"))
        .nomeReduzido(QStringLiteral("JOAO D'AVILA-SOUZA"))
        .tipo(QStringLiteral("AUTÔNOMO"))
        .matricula(QStringLiteral("M-7781"))
        .rg(QStringLiteral("12.345.678-9"))
        .orgaoRg(QStringLiteral("SSP/VA"))
        .numDocInss(QStringLiteral("12500000007"))
        .docInss(2)
        .endereco(QStringLiteral("RUA DAS ACACIAS"))
        .numero(QStringLiteral("120"))
        .complemento(QStringLiteral("APTO 302"))
        .bairro(QStringLiteral("CENTRO"))
        .cidade(QStringLiteral("VELMORA"))
        .uf(QStringLiteral("MG"))
        .cep(QStringLiteral("30123456"))
        .ddd(QStringLiteral("31"))
        .telefone(QStringLiteral("32211234"))
        .ramal(QStringLiteral("4455"))
        .banco(QStringLiteral("237"))
        .agencia(QStringLiteral("00012"))
        .conta(QStringLiteral("000000012345"))
        .dacConta(QStringLiteral("5 "))
        .formaPagamento(QStringLiteral("01"));
    return person;
}

// The clock is pinned before any report is built, so the print moment on every footer comes from
// PrintMoment.
std::unique_ptr<TdmPrincipal> database(const test::TempDataFolder &folder)
{
    auto dm = folder.createDatabase();
    dm->database().pinClock(PrintMoment);
    return dm;
}

using Printed = test::PrintedReport;

// Renders the report and returns its whole text, its page count and each page's text.
Printed print(const Report &report)
{
    return test::printReport(report);
}

using test::verifyInOrder;

} // namespace

class TestPessoasReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listingByNameWithTotal();
    void emptyListing();
    void personRecord();
    void joinedDescriptions_data();
    void joinedDescriptions();
    void recordWithoutKnownDocumentKind();
    void unknownCpf();
    void duplicatesListOnlyOtherHolders();
};

// The people are inserted out of name order. The listing must sort them by name with an accented
// initial filed under its plain letter, so ÁLVARO comes before ANA. The 10-digit CPF "1234567890"
// must print with its leading zero restored as 012.345.678-90.
void TestPessoasReports::listingByNameWithTotal()
{
    test::TempDataFolder folder;
    const auto dm = database(folder);
    insertPerson(*dm, QStringLiteral("12345678909"), QStringLiteral("ZULMIRA DA CONCEIÇÃO"),
                 QStringLiteral("PENSIONISTA"));
    insertPerson(*dm, QStringLiteral("1234567890"), QStringLiteral("ÁLVARO O. BRAGA"),
                 QStringLiteral("AUTÔNOMO"));
    insertPerson(*dm, QStringLiteral("98765432100"), QStringLiteral("JOÃO D'ÁVILA-SOUZA"),
                 QStringLiteral("ESTAGIÁRIO"));
    insertPerson(*dm, QStringLiteral("11144477735"), QStringLiteral("ANA MARIA"),
                 QStringLiteral("SERVIDOR (SEM INSS E COM IR)"));

    const Report report = buildPessoasReport(*dm);
    QCOMPARE(report.orientation, QPageLayout::Portrait);
    const QString text = print(report).text;
    verifyInOrder(text, {
                            // The listings print the CNPJ under the organisation's name.
                            QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
                            QStringLiteral("CNPJ: 76.281.935/0002-68"),
                            QStringLiteral("SETOR DE PAGAMENTO"),
                            QStringLiteral("RELATÓRIO GERAL DE CADASTROS DE PESSOAL"),
                            QStringLiteral("Nome do Integrante CPF Tipo de Cadastro"),
                            // Accented initials file with their plain letter; a CPF that
                            // lost its leading zero prints whole again.
                            QStringLiteral("ÁLVARO O. BRAGA 012.345.678-90 AUTÔNOMO"),
                            QStringLiteral("ANA MARIA 111.444.777-35 SERVIDOR (SEM INSS E COM IR)"),
                            QStringLiteral("JOÃO D'ÁVILA-SOUZA 987.654.321-00 ESTAGIÁRIO"),
                            QStringLiteral("ZULMIRA DA CONCEIÇÃO 123.456.789-09 PENSIONISTA"),
                            QStringLiteral("Total de Cadastros: 4"),
                            QStringLiteral("KELM - Sistema de Pagamento"),
                            QStringLiteral("Impresso em: 12/03/2010 14:30"),
                            QStringLiteral("Página 1 de 1"),
                        });
}

// With no people, the header, a zero total and a single page still print.
void TestPessoasReports::emptyListing()
{
    test::TempDataFolder folder;
    const auto dm = database(folder);
    const QString text = print(buildPessoasReport(*dm)).text;
    verifyInOrder(text, {QStringLiteral("RELATÓRIO GERAL DE CADASTROS DE PESSOAL"),
                         QStringLiteral("Nome do Integrante CPF Tipo de Cadastro"),
                         QStringLiteral("Total de Cadastros: 0"), QStringLiteral("Página 1 de 1")});
}

// A second person is inserted only to prove that the record shows the requested CPF alone. The
// stored CEP "30123456" must print as 30123-456 and the CPF as 123.456.789-09.
void TestPessoasReports::personRecord()
{
    test::TempDataFolder folder;
    const auto dm = database(folder);
    fullPerson().insert(dm->connection());
    insertPerson(*dm, QStringLiteral("98765432100"), QStringLiteral("OUTRA PESSOA"),
                 QStringLiteral("ESTAGIÁRIO"));

    // The whole record fits on one page.
    const Printed record = print(buildCadastroPessoalReport(*dm, QStringLiteral("12345678909")));
    QCOMPARE(record.pages, 1);
    const QString &text = record.text;
    verifyInOrder(text, {
                            QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
                            QStringLiteral("CNPJ: 76.281.935/0002-68"),
                            QStringLiteral("CADASTRO PESSOAL"),
                            QStringLiteral("Identificação"),
                            QStringLiteral("Nome: JOAO D'AVILA-SOUZA"),
                            QStringLiteral("Tipo de Cadastro: AUTÔNOMO Matrícula: M-7781"),
                            QStringLiteral("RG: 12.345.678-9 Órgão Emissor: SSP/VA"),
                            QStringLiteral("Documento Previdência: PIS NIT/PIS/PASEP: 12500000007 "
                                           "CPF: 123.456.789-09"),
                            QStringLiteral("Endereçamento"),
                            QStringLiteral("Endereço: RUA DAS ACACIAS Número: 120 Complemento: APTO 302"),
                            QStringLiteral("Bairro: CENTRO Cidade: VELMORA UF: MG CEP: 30123-456"),
                            QStringLiteral("Telefone"),
                            QStringLiteral("DDD: 31 Número: 32211234 Ramal: 4455"),
                            QStringLiteral("Informações bancárias"),
                            QStringLiteral("Banco: 237 Agência: 00012 Conta Corrente: 000000012345 DAC: 5"),
                            QStringLiteral("Forma de Pagamento: CRÉDITO EM CONTA CORRENTE NO BRADESCO"),
                            QStringLiteral("KELM - Sistema de Pagamento"),
                            QStringLiteral("Impresso em: 12/03/2010"),
                        });
    // The person's own record: the day only, no page count, no one else.
    QVERIFY2(!text.contains(QStringLiteral("14:30")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Página")));
    QVERIFY(!text.contains(QStringLiteral("OUTRA PESSOA")));
}

// Each row pairs a document kind code (1, 2 or 3) and a payment form code ("03", "01" or "10")
// with the description the record must print for them.
void TestPessoasReports::joinedDescriptions_data()
{
    QTest::addColumn<int>("docInss");
    QTest::addColumn<QString>("formaPgto");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("forma");
    QTest::newRow("NIT, other banks") << 1 << QStringLiteral("03") << QStringLiteral("NIT")
                                      << QStringLiteral("CRÉDITO EM CONTA EM OUTROS BANCOS");
    QTest::newRow("PIS, Bradesco") << 2 << QStringLiteral("01") << QStringLiteral("PIS")
                                   << QStringLiteral("CRÉDITO EM CONTA CORRENTE NO BRADESCO");
    QTest::newRow("PASEP, payment order")
        << 3 << QStringLiteral("10") << QStringLiteral("PASEP") << QStringLiteral("ORDEM DE PAGAMENTO");
}

void TestPessoasReports::joinedDescriptions()
{
    QFETCH(int, docInss);
    QFETCH(QString, formaPgto);
    QFETCH(QString, documento);
    QFETCH(QString, forma);
    test::TempDataFolder folder;
    const auto dm = database(folder);
    // The chained setters override fullPerson's kind 2 and form "01" before the insert, so each
    // row stores its own codes.
    fullPerson().docInss(docInss).formaPagamento(formaPgto).insert(dm->connection());

    const QString text = print(buildCadastroPessoalReport(*dm, QStringLiteral("12345678909"))).text;
    QVERIFY2(text.contains(QStringLiteral("Documento Previdência: ") + documento +
                           QStringLiteral(" NIT/PIS/PASEP:")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Forma de Pagamento: ") + forma), qPrintable(text));
}

// A person whose document kind is null gives a report with no records. The title and the dated
// footer still print, but no identification block and not the person's name.
void TestPessoasReports::recordWithoutKnownDocumentKind()
{
    test::TempDataFolder folder;
    const auto dm = database(folder);
    // The empty QVariant stores a null document kind rather than any of the codes 1 to 3.
    fullPerson().docInss(QVariant()).insert(dm->connection());

    const Report report = buildCadastroPessoalReport(*dm, QStringLiteral("12345678909"));
    QVERIFY(report.records.isEmpty());
    const QString text = print(report).text;
    QVERIFY2(text.contains(QStringLiteral("CADASTRO PESSOAL")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Impresso em: 12/03/2010")));
    QVERIFY(!text.contains(QStringLiteral("Identificação")));
    QVERIFY(!text.contains(QStringLiteral("JOAO")));
}

// A CPF with no person must throw ReportError. The message carries the CPF formatted with dots and
// dash. If no exception is thrown, QFAIL ends the test.
void TestPessoasReports::unknownCpf()
{
    test::TempDataFolder folder;
    const auto dm = database(folder);
    fullPerson().insert(dm->connection());
    try {
        buildCadastroPessoalReport(*dm, QStringLiteral("98765432100"));
        QFAIL("a CPF nobody has must not give a record");
    } catch (const ReportError &error) {
        QCOMPARE(error.message(), QStringLiteral("Não existe pessoa cadastrada com o CPF 987.654.321-00."));
    }
}

// Three people share one INSS number, and a fourth has another. Asking for the shared number while
// excluding CPF 12345678909 must list only the two other holders, sorted by name: BRUNO before
// ZELIA, although ZELIA was inserted first.
void TestPessoasReports::duplicatesListOnlyOtherHolders()
{
    test::TempDataFolder folder;
    const auto dm = database(folder);
    const QString shared = QStringLiteral("12500000007");
    insertPerson(*dm, QStringLiteral("12345678909"), QStringLiteral("PESSOA EM EDICAO"),
                 QStringLiteral("AUTÔNOMO"), shared);
    insertPerson(*dm, QStringLiteral("98765432100"), QStringLiteral("ZELIA MOTA"), QStringLiteral("AUTÔNOMO"),
                 shared);
    insertPerson(*dm, QStringLiteral("11144477735"), QStringLiteral("BRUNO ALVES"),
                 QStringLiteral("AUTÔNOMO"), shared);
    insertPerson(*dm, QStringLiteral("22233344405"), QStringLiteral("CARLA OUTRO NUMERO"),
                 QStringLiteral("AUTÔNOMO"), QStringLiteral("11000000005"));

    // The trailing spaces on the number must not stop it matching the stored "12500000007". The
    // second argument is the CPF that the listing leaves out.
    const Report report =
        buildDuplicadosInssReport(*dm, shared + QStringLiteral("  "), QStringLiteral("12345678909"));
    QCOMPARE(report.records.size(), 2);
    const QString text = print(report).text;
    verifyInOrder(text, {
                            QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
                            QStringLiteral("NÚMERO DE DOCUMENTO INSS DUPLICADO"),
                            QStringLiteral("Doc INSS CPF Nome"),
                            QStringLiteral("12500000007 111.444.777-35 BRUNO ALVES"),
                            QStringLiteral("12500000007 987.654.321-00 ZELIA MOTA"),
                            QStringLiteral("Impresso em: 12/03/2010 14:30"),
                        });
    QVERIFY(!text.contains(QStringLiteral("PESSOA EM EDICAO")));
    QVERIFY(!text.contains(QStringLiteral("CARLA")));
}

QTEST_MAIN(TestPessoasReports)
#include "tst_pessoasreports.moc"
