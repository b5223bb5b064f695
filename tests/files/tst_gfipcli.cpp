/*
 * Runs the kelm-cli gfip command as a separate process and checks its exit codes, its messages and
 * the files it leaves. Each slot builds its own data folder through prepare, which stores the
 * administrator password, loads the gfip fixture and can overwrite one person's INSS number.
 * generate puts "gfip --user administrador" ahead of each test's arguments. The stops table then
 * expects every failure to leave no file at the --out path.
 */
#include "clirun.h"
#include "fixtures.h"
#include "gfipfixture.h"
#include "golden.h"
#include "pdftext.h"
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

Run runCli(const QString &dataDir, const QStringList &arguments, const QString &password)
{
    return test::runKelmCli(dataDir, arguments, password);
}

const QString Password = QStringLiteral("segredo1");

// With an empty longNit the fixture data stays as loaded.
void prepare(const test::TempDataFolder &folder, const QString &longNit = {})
{
    auto dm = folder.createDatabase();
    storePassword(*dm, QStringLiteral("ADMINISTRADOR"), Password);
    test::gfip::populate(*dm);
    if (!longNit.isEmpty())
        SqlQuery(dm->connection(), QStringLiteral("UPDATE tbl_cadpessoal SET numdocinss_cadpessoal = :pNit "
                                                  "WHERE cpf_cadpessoal = '22233344405'"))
            .bind(QStringLiteral("pNit"), longNit)
            .exec();
}

// Month and year are passed as raw text, so the table can also give values that are not numbers.
QStringList competence(const char *month, const char *year)
{
    return {QStringLiteral("--month"), QString::fromUtf8(month), QStringLiteral("--year"),
            QString::fromUtf8(year)};
}

Run generate(const QString &dataDir, const QStringList &arguments, const QString &password)
{
    // The user name is lowercase while the password was stored for ADMINISTRADOR, and the
    // successful runs expect the login to accept it.
    return runCli(
        dataDir,
        QStringList{QStringLiteral("gfip"), QStringLiteral("--user"), QStringLiteral("administrador")} +
            arguments,
        password);
}

} // namespace

class TestGfipCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesFile();
    void writesReport();
    void stops_data();
    void stops();
};

void TestGfipCli::writesFile()
{
    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("GFIP-3-2010.TXT"));
    const Run run = generate(folder.path(),
                             competence("3", "2010") + QStringList{QStringLiteral("--out"), file}, Password);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Arquivo GFIP gravado em")), qPrintable(run.out));

    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The same golden file as tst_gfip, so the command line and the interactive generation must
    // write identical bytes.
    KELM_COMPARE_GOLDEN(written.readAll(), QStringLiteral("gfip_2010_03.txt"));
}

void TestGfipCli::writesReport()
{
    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("GFIP-3-2010.TXT"));
    const QString pdf = out.filePath(QStringLiteral("gfip.pdf"));
    const Run run = generate(folder.path(),
                             competence("3", "2010") +
                                 QStringList{QStringLiteral("--out"), file, QStringLiteral("--report"), pdf},
                             Password);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(file));
    // The report is checked only through its competence line and totals; tst_gfip checks the rest
    // of its text.
    const QString text = test::squeezed(test::pdfPages(pdf).join(QString()));
    QVERIFY2(text.contains(QStringLiteral("Competência: março/2010")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Totais Gerais: Qtd.: 5 519,80 4.214,77")));
}

void TestGfipCli::stops_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "gfip --user administrador"; --out is added
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("longNit");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("month without payments")
        << competence("5", "2010") << Password << QString() << 1
        << QStringLiteral("Não existem pagamentos para este período de competência.");
    QTest::newRow("month 13") << competence("13", "2010") << Password << QString() << 2
                              << QStringLiteral("Período de competência inválido.");
    QTest::newRow("year not a number") << competence("3", "dois mil") << Password << QString() << 2
                                       << QStringLiteral("Período de competência inválido.");
    QTest::newRow("wrong password") << competence("3", "2010") << QStringLiteral("errada") << QString() << 1
                                    << QStringLiteral("Nome de usuário ou senha inválidos.");
    // The folder of the report is refused with exit code 2 before the GFIP file is written.
    QTest::newRow("report into a missing folder")
        << competence("3", "2010") +
               QStringList{QStringLiteral("--report"), QStringLiteral("/pasta-que-nao-existe/gfip.pdf")}
        << Password << QString() << 2
        << QStringLiteral("Não é possível gravar \"/pasta-que-nao-existe/gfip.pdf\": a pasta "
                          "\"/pasta-que-nao-existe\" não existe.");
    // Twelve digits, one more than the 11 characters of the NIT field.
    QTest::newRow("INSS number too long")
        << competence("3", "2010") << Password << QStringLiteral("109876543210") << 1
        << QStringLiteral("\"Documento INSS (PIS/PASEP/NIT)\" de Maria D'Ávila-Souza (CPF 22233344405)");
}

void TestGfipCli::stops()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(QString, longNit);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    test::TempDataFolder folder;
    prepare(folder, longNit);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("gfip.txt"));
    const Run run = generate(folder.path(), arguments + QStringList{QStringLiteral("--out"), file}, password);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No row may leave a file at --out, including those that fail after the login.
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestGfipCli)
#include "tst_gfipcli.moc"
