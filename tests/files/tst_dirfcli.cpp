/*
 * Runs the kelm-cli dirf command and checks its exit code, its stderr text, the paths it prints
 * and the files it writes. initTestCase builds one data folder for every slot, holding an
 * administrator password, the DirfFixture sample and one extra 2011 sheet whose item amount is too
 * large, so it must run before the other slots. writesBothFiles compares the 2010 output with
 * golden files, and yearWithoutClosedSheetsSaysSo covers a year with nothing to pay. stops runs a
 * table of failing invocations and requires each one to leave its own output folder empty.
 */
#include "clirun.h"
#include "dirffixture.h"
#include "files/dirfgeracao.h"
#include "fixtures.h"
#include "golden.h"
#include "session/login.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

using Run = test::CliRun;

// Forwards to the shared CLI runner, so each test gives only the data folder, the arguments and
// the password to supply.
Run runCli(const QString &dataDir, const QStringList &arguments, const QString &password)
{
    return test::runKelmCli(dataDir, arguments, password);
}

// Returns an empty array when the file cannot be opened, so a missing output file shows up as a
// mismatch in the golden comparison that reads it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stored for ADMINISTRADOR in initTestCase and passed to every run that is meant to log in.
const QString Password = QStringLiteral("segredo1");

} // namespace

class TestDirfCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesBothFiles();
    void yearWithoutClosedSheetsSaysSo();
    void stops_data();
    void stops();

private:
    // Shared by every slot and filled once in initTestCase; each test writes its output into its
    // own QTemporaryDir instead.
    test::TempDataFolder m_folder;
};

void TestDirfCli::initTestCase()
{
    auto dm = m_folder.createDatabase();
    // The CLI runs authenticate as ADMINISTRADOR with this password, and the "wrong password" row
    // relies on it being the only one accepted.
    storePassword(*dm, QStringLiteral("ADMINISTRADOR"), Password);
    test::DirfFixture fixture(*dm);
    fixture.amostra();
    // Only reachable in 2011: a value too long for its field.
    fixture.pessoa(QStringLiteral("99988877766"), QStringLiteral("ZÉ DO EXCESSO"), TipoCadastro::Autonomo);
    // Dated April 2011, so only the 2011 run meets this sheet and the 2010 golden files stay as
    // they are.
    const int folha = fixture.folha(QStringLiteral("EXCESSO"), true, QStringLiteral("2011-04-15 00:00:00"));
    // The "value too long" row of stops expects the April taxable field of this person to be
    // reported, identified by name and CPF.
    fixture.item(folha, QStringLiteral("99988877766"), TipoCadastro::Autonomo, 100000000000000000);
}

void TestDirfCli::writesBothFiles()
{
    QTemporaryDir out;
    const Run run = runCli(m_folder.path(),
                           {QStringLiteral("dirf"), QStringLiteral("--year"), QStringLiteral("2010"),
                            QStringLiteral("--out"), out.path(), QStringLiteral("--user"),
                            QStringLiteral("ADMINISTRADOR")},
                           Password);
    // The CLI writes its messages to stderr, so that text is printed when the check fails.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("ARQUIVO GERADO COM SUCESSO!")), qPrintable(run.err));
    const QString tributavel =
        QDir(out.path()).filePath(QStringLiteral("DIRF_RendimentoTributavel_SETOR DE PAGAMENTO_2010.TXT"));
    const QString isento =
        QDir(out.path()).filePath(QStringLiteral("DIRF_RendimentoIsento_SETOR DE PAGAMENTO_2010.TXT"));
    // stdout must list exactly the two paths, taxable file first, each in native separators and
    // ending in a newline; on Windows, for example, the slashes become backslashes.
    QCOMPARE(run.out,
             QDir::toNativeSeparators(tributavel) + u'\n' + QDir::toNativeSeparators(isento) + u'\n');
    KELM_COMPARE_GOLDEN(readAll(tributavel), QStringLiteral("dirf_tributavel_2010.txt"));
    KELM_COMPARE_GOLDEN(readAll(isento), QStringLiteral("dirf_isento_2010.txt"));
}

// The empty files are written as before and the run succeeds; stderr says why they are empty.
void TestDirfCli::yearWithoutClosedSheetsSaysSo()
{
    QTemporaryDir out;
    const Run run = runCli(m_folder.path(),
                           {QStringLiteral("dirf"), QStringLiteral("--year"), QStringLiteral("2003"),
                            QStringLiteral("--out"), out.path(), QStringLiteral("--user"),
                            QStringLiteral("ADMINISTRADOR")},
                           Password);
    // A year with nothing to report is still a success and must exit with 0.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(
        run.err.contains(QStringLiteral("ARQUIVO GERADO COM SUCESSO!\n\nNão há folhas fechadas em 2003: os "
                                        "arquivos da DIRF não têm pagamentos.\n")),
        qPrintable(run.err));
    // Two newline-terminated lines, the two file paths, just as in writesBothFiles.
    QCOMPARE(run.out.count(u'\n'), 2);
    // Every file written must be empty; the count check after the loop makes sure the loop saw
    // both files rather than none.
    for (const QString &name : QDir(out.path()).entryList(QDir::Files))
        QCOMPARE(QFileInfo(QDir(out.path()).filePath(name)).size(), 0);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
}

void TestDirfCli::stops_data()
{
    // The "wrong password" and "no password" rows expect a null message, which any stderr
    // contains, so for them only the exit code and the empty folder are checked.
    QTest::addColumn<QStringList>("arguments"); // "<out>" stands for the output folder
    QTest::addColumn<QString>("password");      // null: KELM_PASSWORD unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString user = QStringLiteral("--user");
    const QString admin = QStringLiteral("ADMINISTRADOR");
    const QString year = QStringLiteral("--year");
    const QString out = QStringLiteral("--out");
    const QString dirf = QStringLiteral("dirf");
    // Exit code 1 is expected where the run starts and then fails (bad data, login refused), 2
    // where the input itself is refused.
    QTest::newRow("value too long")
        << QStringList{dirf, year, QStringLiteral("2011"), out, QStringLiteral("<out>"), user, admin}
        << Password << 1
        << QStringLiteral("Ocorreu o seguinte erro: O campo \"Rendimento tributável de abril\" de ZÉ DO "
                          "EXCESSO (CPF 99988877766)");
    QTest::newRow("wrong password")
        << QStringList{dirf, year, QStringLiteral("2010"), out, QStringLiteral("<out>"), user, admin}
        << QStringLiteral("errada") << 1 << QString();
    QTest::newRow("no password")
        << QStringList{dirf, year, QStringLiteral("2010"), out, QStringLiteral("<out>"), user, admin}
        << QString() << 2 << QString();
    QTest::newRow("year not a year")
        << QStringList{dirf, year, QStringLiteral("dois mil"), out, QStringLiteral("<out>"), user, admin}
        << Password << 2 << DirfTextos::anoInvalido(QStringLiteral("dois mil"));
    QTest::newRow("no year") << QStringList{dirf, out, QStringLiteral("<out>"), user, admin} << Password << 2
                             << QStringLiteral("Informe o ano com --year ANO e a pasta com --out PASTA.");
    // The subfolder is never created; only the tail of the message is matched because the rest of
    // it holds the temporary path.
    QTest::newRow("missing folder")
        << QStringList{dirf, year, QStringLiteral("2010"), out, QStringLiteral("<out>/não existe"),
                       user, admin}
        << Password << 2 << QStringLiteral("não existe\" não existe.");
}

void TestDirfCli::stops()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir out;
    // Replaces the placeholder inside each argument, so "<out>/não existe" becomes a path under
    // the temporary folder.
    arguments.replaceInStrings(QStringLiteral("<out>"), out.path());

    const Run run = runCli(m_folder.path(), arguments, password);

    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No failing run may leave a file behind, including the 2011 run whose error comes from a
    // value in the data.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestDirfCli)
#include "tst_dirfcli.moc"
