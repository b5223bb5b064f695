/*
 * Checks the DIRF export from amount formatting up to the files on disk. dirfValor and dirfSomas
 * are called directly, and montarArquivosDirf is compared with golden files. GeracaoDirf::gerar is
 * run through a ScriptedInteraction: its queued fileAnswers stand in for the save dialog, and its
 * messages, fileDialogs and writtenFiles record what the user would see. Each test builds its own
 * temporary database, fills it through DirfFixture (usually starting from amostra), then checks
 * the returned Resultado, the messages and exactly which files the output folder holds.
 */
#include "dirffixture.h"
#include "files/dirfconsulta.h"
#include "files/dirfgeracao.h"
#include "files/dirfregistros.h"
#include "files/fixedwidth.h"
#include "fixtures.h"
#include "golden.h"
#include "scriptedinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

// The sector name as it appears in the fixed file names, e.g. "DIRF_RendimentoTributavel_SETOR DE
// PAGAMENTO_2010.TXT".
const QString Setor = QStringLiteral("SETOR DE PAGAMENTO");

// A file that cannot be opened reads as empty, so a missing file fails the content comparison
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Lists regular files only, sorted by name. Expected lists are therefore in alphabetical order,
// and any leftover file shows up.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestDirf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amounts_data();
    void amounts();
    void goldenFiles_data();
    void goldenFiles();
    void writesBothFilesIntoChosenFolder();
    void overwritesExistingFiles();
    void overLongValueStopsWithoutFiles_data();
    void overLongValueStopsWithoutFiles();
    void largeFile_data();
    void largeFile();
    void cancellation_data();
    void cancellation();
    void invalidYear_data();
    void invalidYear();
    void emptyYearGivesEmptyFiles_data();
    void emptyYearGivesEmptyFiles();
    void longCpfsAreKeptApart();
};

// Raw amounts are in ten-thousandths of a real, and the field holds whole cents in 15 digits. An
// empty expected string means dirfValor must throw RecordWidthError.
void TestDirf::amounts_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("expected"); // empty: refused

    // 12345670 is R$ 1234,5670. It is cut to 123456 cents and padded to 15 digits, not rounded up
    // to 123457.
    QTest::newRow("gross 1234.567 truncated") << qint64(12345670) << QStringLiteral("000000000123456");
    // 99 ten-thousandths is under one cent, so it truncates to zero.
    QTest::newRow("below one cent") << qint64(99) << QStringLiteral("000000000000000");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("000000000000000");
    // 99999999999999999 / 100 is 999999999999999, the largest 15-digit value. The next row's
    // 100000000000000000 / 100 is 10^15, one digit too many.
    QTest::newRow("largest that fits") << qint64(99999999999999999) << QStringLiteral("999999999999999");
    QTest::newRow("sixteen digits") << qint64(100000000000000000) << QString();
    QTest::newRow("negative") << qint64(-10000) << QString();
}

// A refusal must name both the field and its owner, so the message points at the exact record.
void TestDirf::amounts()
{
    QFETCH(qint64, raw);
    QFETCH(QString, expected);
    const QString campo = QStringLiteral("Rendimento tributável de março");
    const QString dono = QStringLiteral("JOSÉ (CPF 00000000191)");
    if (!expected.isEmpty()) {
        QCOMPARE(dirfValor(Money::fromRaw(raw), campo, dono), expected);
        return;
    }
    try {
        dirfValor(Money::fromRaw(raw), campo, dono);
        QFAIL("accepted");
    } catch (const RecordWidthError &error) {
        QVERIFY2(error.message().contains(campo) && error.message().contains(dono),
                 qPrintable(error.message()));
    }
}

void TestDirf::goldenFiles_data()
{
    QTest::addColumn<int>("year");
    QTest::newRow("2010") << 2010;
    QTest::newRow("2009") << 2009;
}

void TestDirf::goldenFiles()
{
    QFETCH(int, year);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture(*dm).amostra();

    const DirfArquivos arquivos = montarArquivosDirf(dm->connection(), year);
    // Records end in "\r\n", so splitting on '\n' leaves each record with its '\r', hence width +
    // 1. Only the first pessoasTributavel pieces are checked, which drops whatever follows the
    // last record.
    for (const QByteArray &line : arquivos.tributavel.split('\n').mid(0, arquivos.pessoasTributavel))
        QCOMPARE(line.size(), DirfLeiaute::LarguraTributavel + 1);
    for (const QByteArray &line : arquivos.isento.split('\n').mid(0, arquivos.pessoasIsento))
        QCOMPARE(line.size(), DirfLeiaute::LarguraIsento + 1);
    KELM_COMPARE_GOLDEN(arquivos.tributavel, QStringLiteral("dirf_tributavel_%1.txt").arg(year));
    KELM_COMPARE_GOLDEN(arquivos.isento, QStringLiteral("dirf_isento_%1.txt").arg(year));
}

void TestDirf::writesBothFilesIntoChosenFolder()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture(*dm).amostra();
    QTemporaryDir out;
    test::ScriptedInteraction ui;
    // The file name typed in the dialog is not used. Only its folder counts, and both files get
    // fixed names built from the sector and the year.
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("qualquer nome.txt")));

    // The year is accepted with surrounding blanks.
    QCOMPARE(GeracaoDirf(*dm, ui).gerar(QStringLiteral(" 2010 ")), GeracaoDirf::Resultado::Gerado);

    const QString tributavel = QStringLiteral("DIRF_RendimentoTributavel_SETOR DE PAGAMENTO_2010.TXT");
    const QString isento = QStringLiteral("DIRF_RendimentoIsento_SETOR DE PAGAMENTO_2010.TXT");
    // The success text, then the full path of both files; the folder is offered to be opened.
    const QStringList paths{out.filePath(tributavel), out.filePath(isento)};
    // There is exactly one information message, with '\r' between its lines and both paths in
    // native form.
    QCOMPARE(ui.messages,
             (QList<test::ScriptedInteraction::Message>{
                 {QStringLiteral("information"),
                  QStringLiteral("ARQUIVO GERADO COM SUCESSO!\r\rArquivos gravados:\r%1\r%2")
                      .arg(QDir::toNativeSeparators(paths.at(0)), QDir::toNativeSeparators(paths.at(1)))}}));
    // Both paths are written in one write, after exactly one save dialog of the DIRF kind.
    QCOMPARE(ui.writtenFiles, QList<QStringList>{paths});
    QCOMPARE(ui.fileDialogKinds, QList<FileKind>{FileKind::Dirf});
    // The folder holds the two files and nothing else.
    QCOMPARE(filesIn(out.path()), (QStringList{isento, tributavel}));
    KELM_COMPARE_GOLDEN(readAll(out.filePath(tributavel)), QStringLiteral("dirf_tributavel_2010.txt"));
    KELM_COMPARE_GOLDEN(readAll(out.filePath(isento)), QStringLiteral("dirf_isento_2010.txt"));
}

// An older taxable file under the fixed name must be replaced by the full new content when the
// dialog answers with the proposed name.
void TestDirf::overwritesExistingFiles()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture(*dm).amostra();
    QTemporaryDir out;
    const QString tributavel = out.filePath(dirfNomeTributavel(Setor, QStringLiteral("2010")));
    writeFileAtomically(tributavel, "antigo\r\n");
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(out.filePath(dirfNomeProposto(Setor, QStringLiteral("2010"))));

    QCOMPARE(GeracaoDirf(*dm, ui).gerar(QStringLiteral("2010")), GeracaoDirf::Resultado::Gerado);
    KELM_COMPARE_GOLDEN(readAll(tributavel), QStringLiteral("dirf_tributavel_2010.txt"));
}

void TestDirf::overLongValueStopsWithoutFiles_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<qint64>("bruto");
    QTest::addColumn<qint64>("ir");
    QTest::addColumn<QString>("campo");

    // The first three rows each make one April amount too large: 10^17 ten-thousandths needs 16
    // digits in cents. The last row has negative deductions instead. campo is the quoted field
    // name the error must begin with.
    QTest::newRow("taxable gross") << TipoCadastro::Autonomo << qint64(100000000000000000) << qint64(0)
                                   << QStringLiteral("\"Rendimento tributável de abril\"");
    QTest::newRow("tax withheld") << TipoCadastro::Autonomo << qint64(10000) << qint64(100000000000000000)
                                  << QStringLiteral("\"Imposto retido de abril\"");
    QTest::newRow("exempt gross") << TipoCadastro::BolsistaIsentoIr << qint64(100000000000000000) << qint64(0)
                                  << QStringLiteral("\"Rendimento isento de abril\"");
    QTest::newRow("negative deductions")
        << TipoCadastro::Autonomo << qint64(10000) << qint64(0) << QStringLiteral("\"Deduções de abril\"");
}

void TestDirf::overLongValueStopsWithoutFiles()
{
    QFETCH(QString, tipo);
    QFETCH(qint64, bruto);
    QFETCH(qint64, ir);
    QFETCH(QString, campo);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture fixture(*dm);
    fixture.amostra();
    fixture.pessoa(QStringLiteral("99988877766"), QStringLiteral("ZÉ DO EXCESSO"), tipo);
    const int abril = fixture.folha(QStringLiteral("ABRIL"), true, QStringLiteral("2010-04-15 00:00:00"));
    // Only the deductions row passes -20000 as previdencia; that is the value its expected message
    // blames on the deductions field.
    const qint64 previdencia = campo.contains(QStringLiteral("Deduções")) ? -20000 : 0;
    fixture.item(abril, QStringLiteral("99988877766"), tipo, bruto, previdencia, 0, ir);
    QTemporaryDir out;
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("x.txt")));

    // On such an error, gerar returns Erro and shows one error message naming the field and the
    // person with their CPF. It writes neither file, not even the one whose values would fit.
    QCOMPARE(GeracaoDirf(*dm, ui).gerar(QStringLiteral("2010")), GeracaoDirf::Resultado::Erro);

    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.constFirst().kind, QStringLiteral("error"));
    const QString text = ui.messages.constFirst().text;
    QVERIFY2(text.startsWith(QStringLiteral("Ocorreu o seguinte erro: O campo ") + campo), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("ZÉ DO EXCESSO (CPF 99988877766)")), qPrintable(text));
    QCOMPARE(filesIn(out.path()), QStringList());
}

void TestDirf::largeFile_data()
{
    QTest::addColumn<bool>("ultimoNaoCabe");
    QTest::newRow("every value fits") << false;
    // The file's first hundreds of kilobytes are already written when the last person's gross
    // turns out too long.
    QTest::newRow("last person's gross too long") << true;
}

// A file far larger than a few records: each record in its place, or no file at all.
void TestDirf::largeFile()
{
    QFETCH(bool, ultimoNaoCabe);
    // 1000 records of 730 bytes each, CR LF included, make 730,000 bytes.
    constexpr int Pessoas = 1000; // about 730 kB of taxable records
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture fixture(*dm);
    QSqlDatabase db = dm->connection();
    // All 1000 people and items are committed together further down.
    QVERIFY(db.transaction());
    const int abril = fixture.folha(QStringLiteral("ABRIL"), true, QStringLiteral("2010-04-15 00:00:00"));
    for (int i = 0; i < Pessoas; ++i) {
        // The CPFs run from 10000000000 to 10000000999, all 11 digits, with the last digits equal
        // to i.
        const QString cpf = QString::number(10000000000LL + i);
        fixture.pessoa(cpf, QStringLiteral("PESSOA %1").arg(i), TipoCadastro::Autonomo);
        // Only the last person, and only in the second row, gets a gross of 10^17, which needs 16
        // digits in cents. Everyone else gets (i + 1) × 10000.
        const bool naoCabe = ultimoNaoCabe && i == Pessoas - 1;
        // R$ (i + 1),00 in ten-thousandths.
        fixture.item(abril, cpf, TipoCadastro::Autonomo,
                     naoCabe ? qint64(100000000000000000) : (i + 1) * 10000LL);
    }
    QVERIFY(db.commit());
    QTemporaryDir out;
    const QString tributavel = out.filePath(dirfNomeTributavel(Setor, QStringLiteral("2010")));
    // An earlier taxable file is put in place first. On error it must survive untouched; on
    // success it must be replaced.
    writeFileAtomically(tributavel, "antigo\r\n");
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("x.txt")));

    const GeracaoDirf::Resultado resultado = GeracaoDirf(*dm, ui).gerar(QStringLiteral("2010"));

    if (ultimoNaoCabe) {
        QCOMPARE(resultado, GeracaoDirf::Resultado::Erro);
        // The earlier file stays as it was; nothing is left beside it.
        QCOMPARE(filesIn(out.path()), QStringList{QFileInfo(tributavel).fileName()});
        QCOMPARE(readAll(tributavel), QByteArray("antigo\r\n"));
        return;
    }
    QCOMPARE(resultado, GeracaoDirf::Resultado::Gerado);
    const QByteArray bytes = readAll(tributavel);
    // The file is exactly Pessoas × (LarguraTributavel + 2) bytes: each record plus CR LF, and
    // nothing else.
    QCOMPARE(bytes.size(), qsizetype(Pessoas) * (DirfLeiaute::LarguraTributavel + 2));
    for (int i = 0; i < Pessoas; ++i) {
        // Sequence, record type, paying CNPJ, revenue code, natural person, "000", CPF, name;
        // January to March empty; April's gross in cents, no deductions nor tax; May to
        // December and the thirteenth empty; then "0", 39 blanks and "9".
        const QByteArray zeros(15, '0');
        // For i = 0 the record is "00000001", "2", the CNPJ, "0588", "1", "000", "10000000000",
        // "PESSOA 0" padded to 60, nine groups of 15 zeros, April as "000000000000100", two zero
        // groups, 27 more, then "0", 39 blanks, "9" and CR LF. That adds up to 102 + 135 + 15 + 30
        // + 405 + 41 + 2 = 730 bytes.
        const QByteArray esperado =
            QByteArray::number(i + 1).rightJustified(8, '0') + "2" + "76281935000268" + "0588" + "1" + "000" +
            QByteArray::number(10000000000LL + i) +
            QByteArray("PESSOA " + QByteArray::number(i)).leftJustified(60, ' ') + zeros.repeated(9) +
            QByteArray::number((i + 1) * 100).rightJustified(15, '0') + zeros.repeated(2) +
            zeros.repeated(8 * 3 + 3) + "0" + QByteArray(39, ' ') + "9\r\n";
        // 730 is LarguraTributavel + 2, so record i starts at byte i × 730.
        QCOMPARE(bytes.mid(qsizetype(i) * 730, 730), esperado);
    }
}

// Both rows end as Cancelado with the same text. In the first, the dialog answer is empty. In the
// second, the '/' in the sector name stops gerar before any dialog is shown.
void TestDirf::cancellation_data()
{
    QTest::addColumn<QString>("setor");
    QTest::addColumn<bool>("dialogAsked");
    QTest::newRow("dialog cancelled") << Setor << true;
    QTest::newRow("sector name not a file name") << QStringLiteral("SETOR A/B") << false;
}

void TestDirf::cancellation()
{
    QFETCH(QString, setor);
    QFETCH(bool, dialogAsked);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture fixture(*dm);
    fixture.amostra();
    fixture.setor(setor);
    QTemporaryDir out;
    test::ScriptedInteraction ui;
    // A dialog shown is cancelled (empty answer).
    if (dialogAsked)
        ui.fileAnswers.enqueue(QString());

    QCOMPARE(GeracaoDirf(*dm, ui).gerar(QStringLiteral("2010")), GeracaoDirf::Resultado::Cancelado);

    QCOMPARE(ui.fileDialogs.size(), dialogAsked ? 1 : 0);
    const QString expected = QStringLiteral(
        "Você Cancelou a operação ou então algum erro aconteceu.\r\r"
        "Pode ser que o nome do arquivo contenha um dos seguintes caracteres: \\ / : * ? \" < > |\r"
        "Verifique em informações do Setor se esses caracteres existem no Nome do setor.");
    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{{QStringLiteral("plain"), expected}}));
    // Nothing is written in either case.
    QCOMPARE(filesIn(out.path()), QStringList());
}

// Empty text, letters, two digits and five digits must all be refused;
// writesBothFilesIntoChosenFolder shows that surrounding blanks are accepted.
void TestDirf::invalidYear_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << QStringLiteral("20a0");
    QTest::newRow("two digits") << QStringLiteral("10");
    QTest::newRow("five digits") << QStringLiteral("20100");
}

void TestDirf::invalidYear()
{
    QFETCH(QString, typed);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::ScriptedInteraction ui;

    QCOMPARE(GeracaoDirf(*dm, ui).gerar(typed), GeracaoDirf::Resultado::AnoInvalido);

    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{
                              {QStringLiteral("error"), DirfTextos::anoInvalido(typed)}}));
    QCOMPARE(ui.fileDialogs, QStringList()); // never asked where to save
}

// Years with no usable closed sheet still produce both files, and the notice in the message says
// why they are empty.
void TestDirf::emptyYearGivesEmptyFiles_data()
{
    QTest::addColumn<QString>("ano");
    QTest::addColumn<bool>("folhaFechadaSemItens");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("no sheet at all") << QStringLiteral("2005") << false
                                     << QStringLiteral("Não há folhas fechadas em 2005: os arquivos da DIRF "
                                                       "não têm pagamentos.");
    // The sample's open sheet of June 2010 would be the only one of 2012 if it were closed.
    QTest::newRow("closed sheet without items")
        << QStringLiteral("2012") << true
        << QStringLiteral(
               "As folhas fechadas em 2012 não têm itens: os arquivos da DIRF não têm pagamentos.");
}

// Both files are still written, empty, under their fixed names (what was always written for such
// a year), but the message says there is nothing in them.
void TestDirf::emptyYearGivesEmptyFiles()
{
    QFETCH(QString, ano);
    QFETCH(bool, folhaFechadaSemItens);
    QFETCH(QString, aviso);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture fixture(*dm);
    fixture.amostra();
    // An open sheet paid in the year, with an item, counts for nothing.
    const int aberta =
        fixture.folha(QStringLiteral("ABERTA"), false, ano + QStringLiteral("-04-10 00:00:00"));
    // The open sheet's item is 10000000 ten-thousandths, R$ 1000,00. It must not reach the files.
    fixture.item(aberta, QStringLiteral("00000000191"), TipoCadastro::Autonomo, 10000000);
    // Only this row adds a closed sheet for the year, with no items, which changes the wording of
    // the notice.
    if (folhaFechadaSemItens)
        fixture.folha(QStringLiteral("VAZIA"), true, ano + QStringLiteral("-07-10 00:00:00"));
    QTemporaryDir out;
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("x.txt")));

    // Expects success, two zero-byte files, one information message that puts the notice before
    // the file list, and one write of two paths.
    QCOMPARE(GeracaoDirf(*dm, ui).gerar(ano), GeracaoDirf::Resultado::Gerado);
    QCOMPARE(filesIn(out.path()).size(), 2);
    for (const QString &name : filesIn(out.path()))
        QCOMPARE(QFileInfo(out.filePath(name)).size(), 0);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.first().kind, QStringLiteral("information"));
    const QString expected = QStringLiteral("ARQUIVO GERADO COM SUCESSO!\r\r") + aviso +
                             QStringLiteral("\r\rArquivos gravados:\r");
    QVERIFY2(ui.messages.first().text.startsWith(expected), qPrintable(ui.messages.first().text));
    QCOMPARE(ui.writtenFiles.size(), 1);
    QCOMPARE(ui.writtenFiles.first().size(), 2);
}

// Two CPFs of 18 digits whose numbers differ by exactly 2^59: as numbers times 32 they
// would meet in 64 bits, so their people's sums must not be joined.
void TestDirf::longCpfsAreKeptApart()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture fixture(*dm);
    const int abril = fixture.folha(QStringLiteral("ABRIL"), true, QStringLiteral("2010-04-15 00:00:00"));
    const int outra = fixture.folha(QStringLiteral("ABRIL 2"), true, QStringLiteral("2010-04-20 00:00:00"));
    const QString primeiro = QStringLiteral("100000000000000000");
    // 576460752303423488 is 2^59. Multiplied by 32 it becomes 2^64, which wraps to zero in 64
    // bits, so this difference would make the two CPFs collide.
    const QString segundo = QStringLiteral("676460752303423488"); // the first plus 576460752303423488
    fixture.pessoa(primeiro, QStringLiteral("PRIMEIRO"), TipoCadastro::Autonomo);
    fixture.pessoa(segundo, QStringLiteral("SEGUNDO"), TipoCadastro::Autonomo);
    fixture.item(abril, primeiro, TipoCadastro::Autonomo, 10000); // R$ 1,00
    fixture.item(abril, segundo, TipoCadastro::Autonomo, 20000);  // R$ 2,00
    // A second closed sheet in the same month adds R$ 4,00 to the first CPF. Its taxable gross
    // must total R$ 5,00, while the second CPF stays at R$ 2,00.
    fixture.item(outra, primeiro, TipoCadastro::Autonomo, 40000); // R$ 4,00
    const QList<DirfSomaMensal> somas = dirfSomas(dm->connection(), 2010).tributaveis;
    // Expects two separate sums, with the first CPF ahead of the second.
    QCOMPARE(somas.size(), 2);
    QCOMPARE(somas.at(0).cpf, primeiro);
    QCOMPARE(somas.at(0).bruto, Money::fromReais(5));
    QCOMPARE(somas.at(1).cpf, segundo);
    QCOMPARE(somas.at(1).bruto, Money::fromReais(2));
}

QTEST_GUILESS_MAIN(TestDirf)
#include "tst_dirf.moc"
