/*
 * Drives the consolidador subcommand of the command-line tool against the shared fixture database.
 * It checks the files the tool writes, its exit codes and its error text. init() stores a password
 * for ADMINISTRADOR and builds two sheets: sheet 1, linked to projects 11 and 12 with ten payees,
 * and sheet 2, with no project and one payee. Each test starts the tool through runCli and then
 * reads what it wrote under the fixture's output folder. cleanup() discards both folders and
 * checks that the scripted interaction was consumed.
 */
#include "clirun.h"
#include "files/consolidador.h"
#include "session/login.h"
#include "tst_consolidadorfixture.h"

#include <QProcess>
#include <QTest>

using namespace kelm;

namespace
{

using Run = test::CliRun;

// Forwards to the shared helper with the fixture's data folder, the full argument list and the
// password the run should log in with.
Run runCli(const QString &dataDir, const QStringList &arguments, const QString &password)
{
    return test::runKelmCli(dataDir, arguments, password);
}

} // namespace

class TestConsolidadorCli : public QObject, private test::ConsolidadorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { tearDown(); }

    void writesDividedFiles();
    void sameBytesAsTheDesktop();
    void refusals_data();
    void refusals();

private:
    // Every run names the subcommand and logs in as ADMINISTRADOR, whose password init() stores,
    // so tests add only the options they vary.
    QStringList arguments(const QStringList &extra) const
    {
        return QStringList{QStringLiteral("consolidador"), QStringLiteral("--user"),
                           QStringLiteral("ADMINISTRADOR")} +
               extra;
    }
    // These are the codes the database gave the two sheets in init(); refusals() requires them to
    // be 1 and 2.
    int m_folha = 0;
    int m_semProjeto = 0;
};

void TestConsolidadorCli::init()
{
    setUp();
    storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
    // Linking both projects lets --project 12 pass in sameBytesAsTheDesktop, while project 1 in
    // the refusal rows is not linked.
    m_folha = insertSheet(QStringLiteral("DEZ"), 1, {11, 12});
    insertPlainItems(m_folha, 10);
    m_semProjeto = insertSheet(QStringLiteral("SEM PROJETO"), 1, {});
    insertPlainItems(m_semProjeto, 1);
}

void TestConsolidadorCli::writesDividedFiles()
{
    const QString nome = outPath(QStringLiteral("KELM-FOLHA_%1").arg(m_folha));
    const Run run =
        runCli(m_folder->path(),
               arguments({QStringLiteral("--sheet"), QString::number(m_folha), QStringLiteral("--split"),
                          QStringLiteral("3"), QStringLiteral("--out"), nome}),
               QStringLiteral("segredo1"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(consolidador::GeradoComSucesso), qPrintable(run.err));
    const QStringList expected{nome + QStringLiteral("_001.TXT"), nome + QStringLiteral("_002.TXT"),
                               nome + QStringLiteral("_003.TXT")};
    // The tool prints one written path per line on standard output, numbered from _001 in order.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts), expected);
    // The CRLF counts 5, 5 and 6 fix how the ten payees divide over three files, with the third
    // file one line longer.
    const QList<int> sizes{5, 5, 6};
    for (int k = 0; k < 3; ++k)
        QCOMPARE(readAll(expected.at(k)).count("\r\n"), sizes.at(k));
}

void TestConsolidadorCli::sameBytesAsTheDesktop()
{
    const Run run =
        runCli(m_folder->path(),
               arguments({QStringLiteral("--sheet"), QString::number(m_folha), QStringLiteral("--project"),
                          QStringLiteral("12"), QStringLiteral("--out"), outPath(QStringLiteral("CLI"))}),
               QStringLiteral("segredo1"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // This answers the desktop generator's file prompt; cleanup() checks that the answer was
    // taken.
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("DESKTOP")));
    GeradorConsolidador gerador(*m_dm, m_ui);
    QVERIFY(gerador.gerar({m_folha, {}, {}, 12, QStringLiteral("BOLSAS DE PESQUISA")}, 1));
    const QByteArray cli = readAll(outPath(QStringLiteral("CLI_001.TXT")));
    // readAll() returns an empty array for a missing file, so this check keeps two absent files
    // from comparing equal below. It also shows the project name reached the output.
    QVERIFY(cli.contains("-BOLSAS DE PESQUISA"));
    QCOMPARE(cli, readAll(outPath(QStringLiteral("DESKTOP_001.TXT"))));
}

void TestConsolidadorCli::refusals_data()
{
    QTest::addColumn<QStringList>("extra"); // --out is added
    QTest::addColumn<QString>("password");
    // Usage errors (missing --sheet, --split 0) expect exit code 2; login and data refusals expect
    // 1.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString password = QStringLiteral("segredo1");
    const auto sheet = [](const QString &n) { return QStringList{QStringLiteral("--sheet"), n}; };
    QTest::newRow("wrong password") << sheet(QStringLiteral("1")) << QStringLiteral("errada") << 1
                                    << QStringLiteral("Nome de usuário ou senha inválidos.");
    QTest::newRow("no sheet") << QStringList{} << password << 2
                              << QStringLiteral("Informe a folha com --sheet N");
    QTest::newRow("split of zero") << sheet(QStringLiteral("1")) +
                                          QStringList{QStringLiteral("--split"), QStringLiteral("0")}
                                   << password << 2 << QStringLiteral("VALOR INVÁLIDO!");
    // Sheet 1 holds ten payees, so a split into eleven files is refused.
    QTest::newRow("more files than items")
        << sheet(QStringLiteral("1")) + QStringList{QStringLiteral("--split"), QStringLiteral("11")}
        << password << 1 << QStringLiteral("Erro: ") + consolidador::ArquivosDemais;
    QTest::newRow("unknown sheet") << sheet(QStringLiteral("99")) << password << 1
                                   << QStringLiteral("Folha não encontrada.");
    QTest::newRow("sheet without project")
        << sheet(QStringLiteral("2")) << password << 1
        << QStringLiteral("A Folha de Pagamento precisa estar associada ao Projeto.");
    // Sheet 1 is linked only to projects 11 and 12.
    QTest::newRow("project not linked")
        << sheet(QStringLiteral("1")) + QStringList{QStringLiteral("--project"), QStringLiteral("1")}
        << password << 1 << QStringLiteral("A Folha de Pagamento 1 não está associada ao Projeto 1.");
}

void TestConsolidadorCli::refusals()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The rows name the sheets of init() by number.
    QCOMPARE(m_folha, 1);
    QCOMPARE(m_semProjeto, 2);
    const Run run = runCli(
        m_folder->path(),
        arguments(extra + QStringList{QStringLiteral("--out"), outPath(QStringLiteral("SAIDA"))}), password);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refused run must leave no file at all in the output folder, not even a partial one.
    QCOMPARE(outFiles(), QStringList{});
}

QTEST_GUILESS_MAIN(TestConsolidadorCli)
#include "tst_consolidadorcli.moc"
