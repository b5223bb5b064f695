#include "clirun.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pdftext.h"
#include "pessoabuilder.h"
#include "util/passwordcipher.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

using Run = test::CliRun;

// As user "maria" (a plain user: the register reports are open to every access level).
Run runCli(const QString &dataDir, const QStringList &arguments)
{
    return test::runKelmCli(dataDir,
                            arguments + QStringList{QStringLiteral("--user"), QStringLiteral("maria")},
                            QStringLiteral("senha123"));
}

void addPerson(TdmPrincipal &dm, const QString &cpf, const QString &name)
{
    test::PessoaBuilder(cpf)
        .nome(name)
        .tipo(QStringLiteral("ESTAGIÁRIO"))
        .formaPagamento(QStringLiteral("03"))
        .docInss(1)
        .numDocInss(QStringLiteral("00000000000"))
        .banco(QStringLiteral("001"))
        .insert(dm.connection());
}

void prepare(const test::TempDataFolder &folder)
{
    auto dm = folder.createDatabase();
    SqlQuery(
        dm->connection(),
        QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, nivel_nivelacesso, "
                       "bloqueado_usuario, senha_usuario) VALUES ('maria', 'maria', :pNivel, 0, :pSenha)"))
        .bind({{QStringLiteral("pNivel"), QStringLiteral("USUÁRIO")},
               {QStringLiteral("pSenha"), encipherPassword(QStringLiteral("senha123"))}})
        .exec();
    addPerson(*dm, QStringLiteral("12345678909"), QStringLiteral("MARIA DAS DORES"));
    addPerson(*dm, QStringLiteral("98765432100"), QStringLiteral("JOSÉ D'ÁVILA"));
}

} // namespace

class TestPessoasCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listing();
    void personRecord_data();
    void personRecord();
    void refusals_data();
    void refusals();
};

void TestPessoasCli::listing()
{
    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("pessoas.pdf"));
    const Run run = runCli(
        folder.path(), {QStringLiteral("report"), QStringLiteral("pessoas"), QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("(1 página)")), qPrintable(run.out));
    const QString text = test::squeezed(test::pdfPages(pdf).join(QString()));
    QVERIFY2(text.contains(QStringLiteral("RELATÓRIO GERAL DE CADASTROS DE PESSOAL")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("JOSÉ D'ÁVILA 987.654.321-00 ESTAGIÁRIO")));
    QVERIFY(text.contains(QStringLiteral("MARIA DAS DORES 123.456.789-09 ESTAGIÁRIO")));
    QVERIFY(text.contains(QStringLiteral("Total de Cadastros: 2")));
}

void TestPessoasCli::personRecord_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::newRow("stored digits") << QStringLiteral("98765432100");
    QTest::newRow("typed with the mask") << QStringLiteral("987.654.321-00");
}

void TestPessoasCli::personRecord()
{
    QFETCH(QString, cpf);
    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("pessoa.pdf"));
    const Run run = runCli(folder.path(), {QStringLiteral("report"), QStringLiteral("pessoa"),
                                           QStringLiteral("--cpf"), cpf, QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString text = test::squeezed(test::pdfPages(pdf).join(QString()));
    QVERIFY2(text.contains(QStringLiteral("CADASTRO PESSOAL")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Nome: JOSÉ D'ÁVILA")));
    QVERIFY(text.contains(QStringLiteral("CPF: 987.654.321-00")));
    QVERIFY(!text.contains(QStringLiteral("MARIA DAS DORES")));
}

void TestPessoasCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "report pessoa"; --pdf is added
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody has the CPF")
        << QStringList{QStringLiteral("--cpf"), QStringLiteral("11144477735")} << 1
        << QStringLiteral("Não existe pessoa cadastrada com o CPF 111.444.777-35.");
    QTest::newRow("no CPF") << QStringList{} << 2 << QStringLiteral("Informe o CPF com --cpf.");
}

void TestPessoasCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("pessoa.pdf"));
    const Run run = runCli(folder.path(), QStringList{QStringLiteral("report"), QStringLiteral("pessoa")} +
                                              arguments + QStringList{QStringLiteral("--pdf"), pdf});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_GUILESS_MAIN(TestPessoasCli)
#include "tst_pessoascli.moc"
