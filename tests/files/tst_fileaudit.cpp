// Every file the system writes for a person is in the history, naming the files: the event goes in
// with the files once they are complete. A file that could not be written leaves no event, and a
// file whose event cannot be stored is not put in place.
#include "clirun.h"
#include "dirffixture.h"
#include "files/consolidador.h"
#include "files/consolidadordados.h"
#include "files/dirfgeracao.h"
#include "gfipfixture.h"
#include "reports/gfipgeracao.h"
#include "session/login.h"
#include "tst_consolidadorfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kelm;

namespace
{

// Stored for ADMINISTRADOR in commandLineFiles so the CLI can log in as that user.
const QString Password = QStringLiteral("segredo1");

// The events record folders in native separators, so the expected texts are built with this too.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Path of the 2010 taxable DIRF file inside folder; the tests also call it with an empty folder
// and keep only fileName().
QString tributavel(const QString &folder)
{
    return QDir(folder).filePath(
        dirfNomeTributavel(QStringLiteral("SETOR DE PAGAMENTO"), QStringLiteral("2010")));
}

// Same as tributavel for the exempt-income DIRF file of 2010.
QString isento(const QString &folder)
{
    return QDir(folder).filePath(
        dirfNomeIsento(QStringLiteral("SETOR DE PAGAMENTO"), QStringLiteral("2010")));
}

} // namespace

// setUp and tearDown run around every slot, so each test starts with a fresh database, scripted
// interaction and output folder from the fixture.
class TestFileAudit : public QObject, private test::ConsolidadorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { tearDown(); }
    void dirfNamesBothFiles();
    void consolidatorNamesEveryPart();
    void gfipNamesItsFile();
    void failedWriteRecordsNothing_data();
    void failedWriteRecordsNothing();
    void noEventNoFile();
    void commandLineFiles_data();
    void commandLineFiles();

private:
    // The events written since `before` was read.
    QStringList newEvents(const QStringList &before) { return test::auditRows(*m_dm).mid(before.size()); }
};

void TestFileAudit::init()
{
    setUp();
    // Starts the session as maria, so every event recorded through m_dm here begins with "maria
    // |"; commandLineFiles instead expects the user the CLI logged in.
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
}

void TestFileAudit::dirfNamesBothFiles()
{
    test::DirfFixture(*m_dm).amostra();
    const QStringList before = test::auditRows(*m_dm);
    // The answered file name only picks the folder: the expected events name the two DIRF files
    // under m_out, not qualquer.txt.
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("qualquer.txt")));
    QCOMPARE(GeracaoDirf(*m_dm, m_ui).gerar(QStringLiteral("2010")), GeracaoDirf::Resultado::Gerado);
    // One event per file, taxable first, each naming the file and the native path of its folder.
    QCOMPARE(newEvents(before),
             (QStringList{QStringLiteral("maria | GERAÇÃO de Arquivo da DIRF 2010: %1 - pasta %2 ;")
                              .arg(QFileInfo(tributavel({})).fileName(), native(m_out->path())),
                          QStringLiteral("maria | GERAÇÃO de Arquivo da DIRF 2010: %1 - pasta %2 ;")
                              .arg(QFileInfo(isento({})).fileName(), native(m_out->path()))}));
}

void TestFileAudit::consolidatorNamesEveryPart()
{
    const int folha = insertSheet(QStringLiteral("QUATRO"));
    insertPlainItems(folha, 4);
    const QStringList before = test::auditRows(*m_dm);
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("QUATRO.TXT")));
    const auto gravados =
        GeradorConsolidador(*m_dm, m_ui).gerar({folha, QStringLiteral("QUATRO"), {}, 11, {}}, 2);
    QVERIFY(gravados);
    const QString evento =
        QStringLiteral("maria | GERAÇÃO de Arquivo do Consolidador da Folha %1: %2 - pasta %3 ;");
    QCOMPARE(
        newEvents(before),
        (QStringList{
            evento.arg(QString::number(folha), QStringLiteral("QUATRO_001.TXT"), native(m_out->path())),
            evento.arg(QString::number(folha), QStringLiteral("QUATRO_002.TXT"), native(m_out->path()))}));
}

void TestFileAudit::gfipNamesItsFile()
{
    test::gfip::populate(*m_dm);
    const QStringList before = test::auditRows(*m_dm);
    const QString path = outPath(QStringLiteral("GFIP-3-2010.TXT"));
    m_ui.fileAnswers.enqueue(path);
    // Competence {3, 2010} appears in the event as "03/2010", with the month zero-padded.
    QCOMPARE(gerarGfip(*m_dm, m_ui, GfipCompetencia{3, 2010}), GfipResultado::Gravado);
    QCOMPARE(
        newEvents(before),
        QStringList{QStringLiteral("maria | GERAÇÃO de Arquivo da GFIP 03/2010: GFIP-3-2010.TXT - pasta %1 ;")
                        .arg(native(m_out->path()))});
}

void TestFileAudit::failedWriteRecordsNothing_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("DIRF") << QStringLiteral("dirf");
    QTest::newRow("GFIP") << QStringLiteral("gfip");
}

// A folder that does not exist: the error is shown, and neither a file nor an event is left.
void TestFileAudit::failedWriteRecordsNothing()
{
    QFETCH(QString, writer);
    // The sem-pasta folder is never created under m_out, so the write fails.
    const QString missing = outPath(QStringLiteral("sem-pasta/arquivo.txt"));
    m_ui.fileAnswers.enqueue(missing);
    // Read before the fixture data goes in, so the comparison also requires that loading the
    // fixture records no event.
    const QStringList before = test::auditRows(*m_dm);
    if (writer == QStringLiteral("dirf")) {
        test::DirfFixture(*m_dm).amostra();
        QCOMPARE(GeracaoDirf(*m_dm, m_ui).gerar(QStringLiteral("2010")), GeracaoDirf::Resultado::Erro);
    } else {
        test::gfip::populate(*m_dm);
        QCOMPARE(gerarGfip(*m_dm, m_ui, GfipCompetencia{3, 2010}), GfipResultado::Erro);
    }
    // Exactly one message, the write error, is expected.
    QCOMPARE(m_ui.messages.size(), 1);
    QVERIFY2(m_ui.messages.constFirst().text.contains(QStringLiteral("Não foi possível gravar o arquivo")),
             qPrintable(m_ui.messages.constFirst().text));
    QCOMPARE(newEvents(before), QStringList());
    // Nothing at all may be left in the output folder, not even a partial file.
    QCOMPARE(outFiles(), QStringList());
}

// Without the history table the DIRF stops with the database's message; the files of an
// earlier run stay as they were and no new one appears.
void TestFileAudit::noEventNoFile()
{
    test::DirfFixture(*m_dm).amostra();
    {
        // Stands in for a file from an earlier run, with known content, so the check below can
        // tell it was left untouched.
        QFile antigo(tributavel(m_out->path()));
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo\r\n");
    }
    // Without the audit table the event cannot be stored, which must stop the DIRF before its
    // files are put in place.
    execSql(db(), test::dropTableStatement(QStringLiteral("tbl_audit")));
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("qualquer.txt")));
    QCOMPARE(GeracaoDirf(*m_dm, m_ui).gerar(QStringLiteral("2010")), GeracaoDirf::Resultado::Erro);
    QCOMPARE(m_ui.messages.size(), 1);
    QVERIFY2(m_ui.messages.constFirst().text.startsWith(DirfTextos::PrefixoErro),
             qPrintable(m_ui.messages.constFirst().text));
    // Only the old file remains: the exempt-income file was not put in place either.
    QCOMPARE(outFiles(), QStringList{QFileInfo(tributavel(m_out->path())).fileName()});
    QCOMPARE(readAll(tributavel(m_out->path())), QByteArray("antigo\r\n"));
}

void TestFileAudit::commandLineFiles_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the output folder
    QTest::addColumn<QStringList>("events");    // the same
    // %1 is filled in here with each file name; "@" stays until commandLineFiles swaps it for the
    // native output path.
    const QString dirf = QStringLiteral("GERAÇÃO de Arquivo da DIRF 2010: %1 - pasta @ ;");
    QTest::newRow("DIRF") << QStringList{QStringLiteral("dirf"), QStringLiteral("--year"),
                                         QStringLiteral("2010"), QStringLiteral("--out"), QStringLiteral("@")}
                          << QStringList{dirf.arg(QFileInfo(tributavel({})).fileName()),
                                         dirf.arg(QFileInfo(isento({})).fileName())};
    // The report rows use the same history report and differ only in the output format and the
    // words of the event.
    QTest::newRow("report PDF")
        << QStringList{QStringLiteral("report"), QStringLiteral("historico"), QStringLiteral("--pdf"),
                       QStringLiteral("@/historico.pdf")}
        << QStringList{QStringLiteral(
               "GERAÇÃO de Arquivo PDF do relatório HISTÓRICO DE OPERAÇÕES: historico.pdf - pasta @ ;")};
    QTest::newRow("report spreadsheet")
        << QStringList{QStringLiteral("report"), QStringLiteral("historico"), QStringLiteral("--xlsx"),
                       QStringLiteral("@/historico.xlsx")}
        << QStringList{QStringLiteral("GERAÇÃO de Arquivo de planilha do relatório HISTÓRICO DE OPERAÇÕES: "
                                      "historico.xlsx - pasta @ ;")};
}

// kelm-cli records the files it writes in the name of the user it authenticated.
void TestFileAudit::commandLineFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, events);
    storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), Password);
    // Loaded for every row, although only the DIRF row writes files from it.
    test::DirfFixture(*m_dm).amostra();
    const QStringList before = test::auditRows(*m_dm);
    // The arguments get the raw path, while the expected events below get its native form,
    // matching how events record folders.
    arguments.replaceInStrings(QStringLiteral("@"), m_out->path());
    const test::CliRun run = test::runKelmCli(
        m_folder->path(), arguments + QStringList{QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
        Password);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QStringList expected;
    // event is a copy, so replace() leaves the fetched list unchanged.
    for (QString event : events)
        expected.append(QStringLiteral("ADMINISTRADOR | ") + event.replace(u'@', native(m_out->path())));
    QCOMPARE(newEvents(before), expected);
}

QTEST_GUILESS_MAIN(TestFileAudit)
#include "tst_fileaudit.moc"
