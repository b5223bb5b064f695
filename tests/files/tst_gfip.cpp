/*
 * Tests the GFIP fixed-width file and its report at three levels: the record builders in gfip, the
 * database query consultaGfip, and the whole generation gerarGfip driven by a ScriptedInteraction.
 * The record tests build a GfipPessoa in memory and check the worker record both as
 * registroTrabalhador returns it and as montaArquivo writes it. The generation tests each create
 * their own database with the gfip fixture and check the result, the messages, the number of
 * previews and, when a file is written, its bytes against a golden file. reportPdf renders
 * buildGfipReport and checks its orientation, its text and its right margin.
 */
#include "files/fixedwidth.h"
#include "files/gfip.h"
#include "files/gfiparquivo.h"
#include "fixtures.h"
#include "gfipfixture.h"
#include "golden.h"
#include "pdftext.h"
#include "reports/gfipgeracao.h"
#include "reports/gfipreport.h"
#include "reports/reportrenderer.h"
#include "scriptedinteraction.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

// Returns an empty array when the file cannot be opened, so the comparison that follows fails
// instead of reading nothing silently.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a person with a fixed CPF, name and INSS number and three amounts in Brazilian notation,
// such as "1.500,00"; value() requires the text to parse, and the last amount is a default
// Money().
GfipPessoa pessoa(const char *bruto, const char *inss, const char *recebExt)
{
    const auto money = [](const char *text) { return Money::parse(QString::fromUtf8(text)).value(); };
    return {QStringLiteral("11144477735"),
            QStringLiteral("José"),
            QStringLiteral("12345678901"),
            money(bruto),
            money(inss),
            money(recebExt),
            Money()};
}

// March 2010, the month the gfip fixture fills and the golden file holds.
const GfipCompetencia Marco2010{3, 2010};

// The person's record both ways: as registroTrabalhador() builds it, and as the file holds
// it (most records are written there straight into the bytes), read back from Windows-1252.
QStringList registrosTrabalhador(const GfipPessoa &p)
{
    // Index 2 is the worker line, after the two records ahead of it; chopped(1) drops the CR left
    // behind by splitting CR LF lines on LF.
    const QByteArray arquivo = gfip::montaArquivo(Marco2010, QStringLiteral("Setor"), {p});
    const QByteArray linha = arquivo.split('\n').at(2).chopped(1);
    return {gfip::registroTrabalhador(p), QStringDecoder("windows-1252").decode(linha)};
}

} // namespace

class TestGfip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void competencia_data();
    void competencia();
    void fixedRecords();
    void workerAmounts_data();
    void workerAmounts();
    void negativeAmountStopsTheFile_data();
    void negativeAmountStopsTheFile();
    void workerName_data();
    void workerName();
    void query();
    void fileMatchesGolden();
    void tooLongInssNumberStopsWithoutFile();
    void monthWithoutPayments();
    void cancelledSaveStillPrintsReport();
    void unwritableFile();
    void reportPdf();
};

void TestGfip::competencia_data()
{
    QTest::addColumn<int>("mes");
    QTest::addColumn<int>("ano");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("arquivo");
    // texto is the year followed by the two-digit month, so 3/2010 gives "201003", while the file
    // name keeps the month unpadded: "GFIP-3-2010.TXT".
    QTest::newRow("março 2010") << 3 << 2010 << true << "201003"
                                << "GFIP-3-2010.TXT";
    QTest::newRow("dezembro 2002") << 12 << 2002 << true << "200212"
                                   << "GFIP-12-2002.TXT";
    // Invalid months and year 0 give no value, and the empty texto and arquivo columns are then
    // never read.
    QTest::newRow("month 13") << 13 << 2010 << false << ""
                              << "";
    QTest::newRow("month 0") << 0 << 2010 << false << ""
                             << "";
    QTest::newRow("year 0") << 1 << 0 << false << ""
                            << "";
}

void TestGfip::competencia()
{
    QFETCH(int, mes);
    QFETCH(int, ano);
    QFETCH(bool, valid);
    QFETCH(QString, texto);
    QFETCH(QString, arquivo);
    const auto competencia = GfipCompetencia::from(mes, ano);
    QCOMPARE(competencia.has_value(), valid);
    if (valid) {
        QCOMPARE(competencia->texto(), texto);
        QCOMPARE(competencia->nomeArquivo(), arquivo);
    }
}

void TestGfip::fixedRecords()
{
    const QString header =
        gfip::registroCabecalho(Marco2010, QStringLiteral("Seção de Pagamentos Financeiros"));
    // Offsets are zero-based: mid(291, 6) covers columns 292 to 297 counted from 1.
    QCOMPARE(header.size(), 360);
    QCOMPARE(header.mid(0, 2), QStringLiteral("00"));
    QCOMPARE(header.mid(53, 2), QStringLiteral("11"));
    QCOMPARE(header.mid(55, 14), QStringLiteral("76281935000268"));
    // The name is padded with spaces to fill its 30 characters.
    QCOMPARE(header.mid(69, 30), QStringLiteral("ORGAO PAG CENTRAL DE VELMORA  "));
    // "Seção de Pagamentos Financeiros" loses its accents and is cut to 20 characters, giving
    // "Secao de Pagamentos ".
    QCOMPARE(header.mid(99, 20), QStringLiteral("Secao de Pagamentos "));
    QCOMPARE(header.mid(291, 6), QStringLiteral("201003"));
    QCOMPARE(header.mid(297, 3), QStringLiteral("115"));
    QCOMPARE(header.mid(327, 14), QStringLiteral("76281935000268"));
    QCOMPARE(header.back(), QLatin1Char('*'));

    const QString company = gfip::registroEmpresa();
    QCOMPARE(company.size(), 360);
    QCOMPARE(company.mid(53, 40), QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"));
    QCOMPARE(company.mid(205, 24), QStringLiteral("N8532500P100158200002402"));

    const QString trailer = gfip::registroTrailer();
    // 2 + 51 + 306 + 1 characters, the same 360 as every other record.
    QCOMPARE(trailer, QStringLiteral("90") + QString(51, u'9') + QString(306, u' ') + QStringLiteral("*"));
}

void TestGfip::workerAmounts_data()
{
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<QString>("inss");
    QTest::addColumn<QString>("recebExt");
    // The column ranges are 1-based; mid(167, 15) reads columns 168 to 182. Amounts are written in
    // cents, zero-padded to 15 digits, so 1.500,00 becomes 000000000150000.
    QTest::addColumn<QString>("grossField");      // 168-182
    QTest::addColumn<QString>("occurrenceField"); // 200-216
    QTest::newRow("1500.00, no other source") << "1.500,00"
                                              << "165,00"
                                              << "0,00"
                                              << "000000000150000"
                                              << "  000000000000000";
    // Any income from another source, even one cent, sets occurrence "05" followed by the INSS
    // discount (165,00 becomes 000000000016500); without it the occurrence is two spaces.
    QTest::newRow("other source: occurrence 05 with the INSS") << "1.500,00"
                                                               << "165,00"
                                                               << "0,01"
                                                               << "000000000150000"
                                                               << "05000000000016500";
    // 1.234,565 rounds to 1.234,57 (123457 cents) and the INSS of 0,005 rounds up to 0,01 (1
    // cent).
    QTest::newRow("half cent rounds away from zero") << "1.234,565"
                                                     << "0,005"
                                                     << "10,00"
                                                     << "000000000123457"
                                                     << "05000000000000001";
    // Thirteen integer digits plus two cents fill all 15 characters with nines.
    QTest::newRow("largest amount of 13 digits") << "9.999.999.999.999,99"
                                                 << "1,00"
                                                 << "0,00"
                                                 << "999999999999999"
                                                 << "  000000000000000";
}

void TestGfip::workerAmounts()
{
    QFETCH(QString, bruto);
    QFETCH(QString, inss);
    QFETCH(QString, recebExt);
    QFETCH(QString, grossField);
    QFETCH(QString, occurrenceField);
    const GfipPessoa p =
        pessoa(bruto.toUtf8().constData(), inss.toUtf8().constData(), recebExt.toUtf8().constData());
    // Both forms must agree on size and on every field checked.
    for (const QString &record : registrosTrabalhador(p)) {
        QCOMPARE(record.size(), 360);
        QCOMPARE(record.mid(167, 15), grossField);
        // In every row the 15 characters after the gross field are zeros.
        QCOMPARE(record.mid(182, 15), QString(15, u'0'));
        QCOMPARE(record.mid(199, 17), occurrenceField);
    }
}

void TestGfip::negativeAmountStopsTheFile_data()
{
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<QString>("inss");
    QTest::addColumn<QString>("recebExt");
    QTest::addColumn<QString>("campo");
    QTest::newRow("gross") << "-0,01"
                           << "1,00"
                           << "0,00"
                           << "Remuneracao";
    // The INSS discount is written only with income from another source, so the negative INSS is
    // given 5,00 from another source to reach the file.
    QTest::newRow("INSS reported for another source") << "100,00"
                                                      << "-1,00"
                                                      << "5,00"
                                                      << "Valor descontado do segurado";
}

void TestGfip::negativeAmountStopsTheFile()
{
    QFETCH(QString, bruto);
    QFETCH(QString, inss);
    QFETCH(QString, recebExt);
    QFETCH(QString, campo);
    const GfipPessoa p =
        pessoa(bruto.toUtf8().constData(), inss.toUtf8().constData(), recebExt.toUtf8().constData());
    // montaArquivo must throw RecordWidthError naming the field, the person and the CPF; reaching
    // QFAIL means the negative amount was written.
    try {
        gfip::montaArquivo(Marco2010, QStringLiteral("Setor"), {p});
        QFAIL("a negative amount was written");
    } catch (const RecordWidthError &error) {
        QVERIFY2(error.message().contains(
                     QStringLiteral("\"%1\" de José (CPF 11144477735) é negativo").arg(campo)),
                 qPrintable(error.message()));
    }
}

void TestGfip::workerName_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("nit");
    // 1-based columns. Accents are removed, apostrophes, hyphens, commas and dots are dropped, and
    // the outer spaces are trimmed, as the first row shows.
    QTest::addColumn<QString>("nameField"); // 54-123, trimmed on the right
    // The NIT is trimmed and left-justified in 11 characters, so " 1234567890 " becomes
    // "1234567890 ".
    QTest::addColumn<QString>("nitField");  // 33-43
    QTest::newRow("accents and punctuation") << "  Ângela D'Ávila-Müller, Jr.  "
                                             << " 1234567890 "
                                             << "Angela DAvilaMuller Jr"
                                             << "1234567890 ";
    QTest::newRow("cut to 70") << QString(75, u'x') << "12345678901" << QString(70, u'x') << "12345678901";
    // Seventy-two Ç become C and are then cut to 70, so the cut counts the characters after the
    // accents are removed.
    QTest::newRow("cut to 70 after the accents")
        << QStringLiteral("Ç").repeated(72) << "1" << QString(70, u'C') << "1          ";
    // Œ (0x8C) and the curly quote (0x92) exist only in Windows-1252, not in Latin-1.
    QTest::newRow("Windows-1252 letters") << QStringLiteral("Œdipo d\u2019Ávila") << "12345678901"
                                          << QStringLiteral("Œdipo d\u2019Avila") << "12345678901";
}

void TestGfip::workerName()
{
    QFETCH(QString, nome);
    QFETCH(QString, nit);
    QFETCH(QString, nameField);
    QFETCH(QString, nitField);
    GfipPessoa p = pessoa("1,00", "0,11", "0,00");
    p.nome = nome;
    p.numDocInss = nit;
    for (const QString &record : registrosTrabalhador(p)) {
        // The name field is always 70 characters, padded with spaces on the right.
        QCOMPARE(record.mid(53, 70), nameField.leftJustified(70));
        QCOMPARE(record.mid(32, 11), nitField);
    }
}

void TestGfip::query()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    const QList<GfipPessoa> pessoas = consultaGfip(dm->connection(), Marco2010);
    QStringList cpfs;
    for (const GfipPessoa &p : pessoas)
        cpfs.append(p.cpf);
    // The order of the CPFs returned by consultaGfip is checked as well as the set.
    QCOMPARE(cpfs, (QStringList{"22233344405", "44455566602", "33322211109", "11144477735", "55566677708"}));
    // Two sheets of the month summed.
    QCOMPARE(pessoas.at(0).bruto, Money::fromReais(1500));
    QCOMPARE(pessoas.at(0).descInss, Money::fromReais(165));
    QCOMPARE(pessoas.at(0).recebExtInss, Money::fromReais(2000));
    // The item without discount is left out, gross and other sources included.
    QCOMPARE(pessoas.at(2).bruto, Money::fromReais(400));
    QCOMPARE(pessoas.at(2).recebExtInss, Money::fromReais(100));
    QCOMPARE(pessoas.at(2).liquido, Money::fromReais(356));

    // April and February of 2010 each hold one person in the fixture.
    QCOMPARE(consultaGfip(dm->connection(), GfipCompetencia{4, 2010}).size(), 1);
    QCOMPARE(consultaGfip(dm->connection(), GfipCompetencia{2, 2010}).size(), 1);
}

void TestGfip::fileMatchesGolden()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    QTemporaryDir out;
    const QString path = out.filePath(Marco2010.nomeArquivo());
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(path);
    QCOMPARE(gerarGfip(*dm, ui, Marco2010), GfipResultado::Gravado);
    // A successful run shows no message and exactly one report preview.
    QCOMPARE(ui.messages, QList<test::ScriptedInteraction::Message>{});
    QCOMPARE(ui.previews, 1);

    const QByteArray bytes = readAll(path);
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 1 + 2 + 5 + 1); // last split is the empty rest after the final CR LF
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // 361 bytes: the 360-character record plus the CR kept by splitting on LF, and each record
        // ends with "*" right before that CR.
        QCOMPARE(lines.at(i).size(), 361);
        QVERIFY(lines.at(i).endsWith("*\r"));
    }
    KELM_COMPARE_GOLDEN(bytes, QStringLiteral("gfip_2010_03.txt"));
}

void TestGfip::tooLongInssNumberStopsWithoutFile()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    // The 14-character value, punctuation included, is expected to be refused for the INSS
    // document field.
    SqlQuery(dm->connection(), QStringLiteral("UPDATE tbl_cadpessoal SET numdocinss_cadpessoal = :pNit "
                                              "WHERE cpf_cadpessoal = '11144477735'"))
        .bind(QStringLiteral("pNit"), QStringLiteral("123.45678.90-1"))
        .exec();
    test::ScriptedInteraction ui;
    QCOMPARE(gerarGfip(*dm, ui, Marco2010), GfipResultado::Erro);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.first().kind, QStringLiteral("error"));
    const QString message = ui.messages.first().text;
    QVERIFY2(message.contains(QStringLiteral("José da Silva Conceição (CPF 11144477735)")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("\"Documento INSS (PIS/PASEP/NIT)\"")), qPrintable(message));
    // The preview follows the file: it is shown after a write and after a cancelled save, but not
    // after a refused record or a failed write.
    QCOMPARE(ui.previews, 0);
    QCOMPARE(ui.fileDialogs, QStringList()); // never asked where to save, so no file
}

void TestGfip::monthWithoutPayments()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    test::ScriptedInteraction ui;
    QCOMPARE(gerarGfip(*dm, ui, GfipCompetencia{5, 2010}), GfipResultado::SemPagamentos);
    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{
                              {QStringLiteral("information"),
                               QStringLiteral("Não existem pagamentos para este período de competência.")}}));
    QCOMPARE(ui.previews, 0);
}

void TestGfip::cancelledSaveStillPrintsReport()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    test::ScriptedInteraction ui;
    // No file answer is queued here, and the outcome expected is a cancelled save that still shows
    // the preview.
    QCOMPARE(gerarGfip(*dm, ui, Marco2010), GfipResultado::GravacaoCancelada);
    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{
                              {QStringLiteral("information"),
                               QStringLiteral("Gravação do arquivo cancelada pelo usuário.")}}));
    QCOMPARE(ui.previews, 1);
}

void TestGfip::unwritableFile()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    QTemporaryDir out;
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("no-such-folder/GFIP-3-2010.TXT")));
    QCOMPARE(gerarGfip(*dm, ui, Marco2010), GfipResultado::Erro);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.first().kind, QStringLiteral("error"));
    QVERIFY(
        ui.messages.first().text.startsWith(QStringLiteral("Ocorreu o seguinte erro ao gravar o arquivo: ")));
    QCOMPARE(ui.previews, 0);
}

void TestGfip::reportPdf()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::gfip::populate(*dm);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("gfip.pdf"));
    const Report report = buildGfipReport(*dm, Marco2010);
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    QCOMPARE(renderToPdf(report, pdf), 1);
    const QSizeF size = test::pdfPageSize(pdf);
    QVERIFY(size.width() > size.height());

    const QString text = test::squeezed(test::pdfPages(pdf).join(QString()));
    for (const QString &expected :
         {QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
          QStringLiteral("CNPJ: 76.281.935/0002-68"), QStringLiteral("DIRETORIA DE FINANÇAS E PAGAMENTOS"),
          QStringLiteral("GFIP"), QStringLiteral("Competência: março/2010"),
          QStringLiteral("Nome DOC INSS INSS Recolhido Recebido"),
          QStringLiteral("Maria D'Ávila-Souza 10987654321 165,00 1.335,00"),
          QStringLiteral("Ângela Müller & Cia. 00000000000 135,80 1.098,77"),
          QStringLiteral("José da Silva Conceição 12345678901 165,00 1.335,00"),
          QStringLiteral("Totais Gerais: Qtd.: 5 519,80 4.214,77")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
    // Two of the fixture's people are expected to be absent from the March report.
    QVERIFY(!text.contains(QStringLiteral("Carlos")));
    QVERIFY(!text.contains(QStringLiteral("Pedro")));

    // The wide right margin of the sheet lists: nothing printed in the last 16 mm, and the
    // right-aligned amounts and page number reach its edge (297 - 16 = 281 mm).
    constexpr qreal pointsPerMm = 72.0 / 25.4;
    qreal rightmost = 0;
    for (const test::PdfWord &word : test::pdfWords(pdf))
        rightmost = std::max(rightmost, word.box.right());
    QVERIFY2(rightmost <= 281 * pointsPerMm + 0.5, qPrintable(QString::number(rightmost / pointsPerMm)));
    QVERIFY2(rightmost >= 278 * pointsPerMm, qPrintable(QString::number(rightmost / pointsPerMm)));

    // A month without payments gives no report at all and throws ReportError.
    QVERIFY_THROWS_EXCEPTION(ReportError, buildGfipReport(*dm, GfipCompetencia{5, 2010}));
}

QTEST_MAIN(TestGfip)
#include "tst_gfip.moc"
