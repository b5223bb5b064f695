#include "clirun.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pdftext.h"
#include "pessoabuilder.h"
#include "session/login.h"
#include "util/passwordcipher.h"
#include "workbookrows.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QString Unset; // KELM_PASSWORD not set at all

using Run = test::CliRun;

Run runCli(const QString &dataDir, const QStringList &arguments, const QString &password)
{
    return test::runKelmCli(dataDir, arguments, password);
}

void addUser(TdmPrincipal &dm, const QString &id, const QString &level, const QString &password)
{
    SqlQuery(dm.connection(),
             QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, nivel_nivelacesso, "
                            "bloqueado_usuario, senha_usuario) VALUES (:pId, :pId, :pNivel, 0, :pSenha)"))
        .bind({{QStringLiteral("pId"), id},
               {QStringLiteral("pNivel"), level},
               {QStringLiteral("pSenha"), encipherPassword(password)}})
        .exec();
}

// Administrator "ADMINISTRADOR" with password "segredo1", "maria" (plain user, "senha123"),
// "novo" still with the empty password, and events on two days.
void prepare(const test::TempDataFolder &folder)
{
    auto dm = folder.createDatabase();
    storePassword(*dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
    addUser(*dm, QStringLiteral("maria"), QStringLiteral("USUÁRIO"), QStringLiteral("senha123"));
    addUser(*dm, QStringLiteral("novo"), QStringLiteral("ADMINISTRADOR"), QString());
    dm->database().pinClock(QDateTime(QDate(2010, 3, 10), QTime(23, 59, 30)));
    dm->RegistraEvento(QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: José"),
                       QStringLiteral("José"));
    dm->database().pinClock(QDateTime(QDate(2010, 3, 11), QTime(8, 0, 0)));
    dm->RegistraEvento(QStringLiteral("Sistema Inicializado;"), QStringLiteral("ADMINISTRADOR"));
}

// prepare(), then one closed sheet paid in March 2010 with one item, and a project with no sheet.
void prepareSheet(const test::TempDataFolder &folder)
{
    prepare(folder);
    TdmPrincipal dm(Database::open(folder.location()));
    const QSqlDatabase db = dm.connection();
    test::PessoaBuilder(QStringLiteral("52998224725"))
        .nome(QStringLiteral("ANA LIMA"))
        .tipo(QStringLiteral("AUTÔNOMO"))
        .insert(db);
    execSql(db, QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha, fechada_folha, periodo_folha, "
                               "dtPagDef, dtprevpag_folha) VALUES (42, 'MARÇO', 1, 'MARÇO/2010', "
                               "'2010-03-10 00:00:00', '2010-03-10 00:00:00')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                               "salbruto_itemfolha, salliq_itemfolha) VALUES (42, '52998224725', "
                               "'AUTÔNOMO', 15000000, 15000000)"));
    execSql(db,
            QStringLiteral("INSERT INTO tbl_projeto (cod_projeto, nome_projeto) VALUES (7, 'SEM FOLHAS')"));
}

QStringList auditEvents(const DatabaseLocation &database)
{
    TdmPrincipal dm(Database::open(database));
    SqlQuery query(dm.connection(), QStringLiteral("SELECT id_evento FROM tbl_audit ORDER BY rowid"));
    query.exec();
    QStringList events;
    while (query.next())
        events.append(query.value(0).toString());
    return events;
}

} // namespace

class TestReportCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesPdfOfAuthenticatedAdministrator();
    void refusals_data();
    void refusals();
    void helpListsReports();
    void yearReports_data();
    void yearReports();
    void spreadsheetExport_data();
    void spreadsheetExport();
    void spreadsheetExportRefusals_data();
    void spreadsheetExportRefusals();
    void csvTextsAreNeverFormulas();
};

void TestReportCli::writesPdfOfAuthenticatedAdministrator()
{
    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("histórico.pdf"));
    const Run run =
        runCli(folder.path(),
               {QStringLiteral("report"), QStringLiteral("historico"), QStringLiteral("--user"),
                QStringLiteral("administrador"), QStringLiteral("--de"), QStringLiteral("10/03/2010"),
                QStringLiteral("--ate"), QStringLiteral("10/03/2010"), QStringLiteral("--pdf"), pdf},
               QStringLiteral("segredo1"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("(1 página)")), qPrintable(run.out));
    const QString text = test::squeezed(test::pdfPages(pdf).join(QString()));
    QVERIFY2(text.contains(QStringLiteral("HISTÓRICO DE OPERAÇÕES")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Período: 10/03/2010 a 10/03/2010")));
    QVERIFY(text.contains(QStringLiteral("23:59:30 José Tentativa de Logon Mal sucedida; Usuário: José")));
    QVERIFY(!text.contains(QStringLiteral("Sistema Inicializado;")));
}

void TestReportCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "report historico"; --pdf is added
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("newEvents");
    QTest::addColumn<QString>("pdfName");

    const QString refused = QStringLiteral("Nome de usuário ou senha inválidos.");
    const auto user = [](const char *id) {
        return QStringList{QStringLiteral("--user"), QString::fromUtf8(id)};
    };
    QTest::newRow("wrong password") << user("administrador") << QStringLiteral("errada") << 1 << refused
                                    << QStringList{QStringLiteral(
                                           "Tentativa de Logon Mal sucedida; Usuário: administrador")}
                                    << QStringLiteral("historico.pdf");
    QTest::newRow("unknown user") << user("zeca") << QStringLiteral("segredo1") << 1 << refused
                                  << QStringList{QStringLiteral(
                                         "Tentativa de Logon Mal sucedida; Usuário: zeca")}
                                  << QStringLiteral("historico.pdf");
    QTest::newRow("empty password stored")
        << user("novo") << QString() << 1 << QStringLiteral("O usuário \"novo\" ainda não tem senha.")
        << QStringList{} << QStringLiteral("historico.pdf");
    QTest::newRow("not an administrator")
        << user("maria") << QStringLiteral("senha123") << 1
        << QStringLiteral("Você não tem permissões para visualizar o Histórico de Operações.")
        << QStringList{} << QStringLiteral("historico.pdf");
    QTest::newRow("no password and no terminal")
        << user("administrador") << Unset << 2 << QStringLiteral("Senha não informada: defina KELM_PASSWORD")
        << QStringList{} << QStringLiteral("historico.pdf");
    QTest::newRow("no user") << QStringList{} << QStringLiteral("segredo1") << 2
                             << QStringLiteral("Informe o usuário com --user ID.") << QStringList{}
                             << QStringLiteral("historico.pdf");
    QTest::newRow("date that does not exist")
        << user("administrador") + QStringList{QStringLiteral("--de"), QStringLiteral("31/02/2010")}
        << QStringLiteral("segredo1") << 2 << QStringLiteral("Data inválida em --de: \"31/02/2010\"")
        << QStringList{} << QStringLiteral("historico.pdf");
}

void TestReportCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, newEvents);
    QFETCH(QString, pdfName);

    test::TempDataFolder folder;
    prepare(folder);
    const QStringList before = auditEvents(folder.location());
    QTemporaryDir out;
    const QString pdf = out.filePath(pdfName);
    const Run run = runCli(folder.path(),
                           QStringList{QStringLiteral("report"), QStringLiteral("historico")} + arguments +
                               QStringList{QStringLiteral("--pdf"), pdf},
                           password);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(auditEvents(folder.location()).mid(before.size()), newEvents);
}

void TestReportCli::helpListsReports()
{
    test::TempDataFolder folder;
    const Run help = runCli(folder.path(), {QStringLiteral("report"), QStringLiteral("--help")}, Unset);
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.contains(QStringLiteral("historico")), qPrintable(help.out));

    const Run unknown = runCli(
        folder.path(),
        {QStringLiteral("report"), QStringLiteral("folha"), QStringLiteral("--pdf"), QStringLiteral("x.pdf")},
        Unset);
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY(unknown.err.contains(QStringLiteral("Relatório desconhecido: folha")));
    QVERIFY(unknown.err.contains(QStringLiteral("historico")));
}

void TestReportCli::yearReports_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "report"; user and --pdf are added
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in stderr when refused, in the PDF otherwise

    const auto args = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *item : list)
            result.append(QString::fromUtf8(item));
        return result;
    };
    QTest::newRow("statement: CPF that fails its check")
        << args({"rendimentos", "--cpf", "123.456.789-00", "--ano", "2010"}) << 2
        << QStringLiteral("O CPf digitado é inválido!");
    QTest::newRow("statement: year that is no year")
        << args({"rendimentos", "--cpf", "529.982.247-25", "--ano", "20x0"}) << 2
        << QStringLiteral("O Ano digitado é inválido.");
    QTest::newRow("statement: nothing paid")
        << args({"rendimentos", "--cpf", "52998224725", "--ano", "2009"}) << 1
        << QStringLiteral("Não existem registros para este CPF no Ano informado.");
    QTest::newRow("statement of the year")
        << args({"rendimentos", "--cpf", "529.982.247-25", "--ano", "2010"}) << 0
        << QStringLiteral("Retenção de Imposto de Renda na Fonte");
    QTest::newRow("everybody's statements: nobody paid")
        << args({"rendimentos-todos", "--ano", "2011"}) << 1
        << QStringLiteral("Não existem registros para este Ano Base.");
    QTest::newRow("payments of a CPF") << args({"pagamentos-cpf", "--cpf", "52998224725", "--ano", "2010"})
                                       << 0 << QStringLiteral("PAGAMENTOS REALIZADOS - POR MÊS");
    QTest::newRow("project that does not exist")
        << args({"folhas-projeto", "--projeto", "99", "--ano", "2010"}) << 2
        << QStringLiteral("Projeto inexistente.");
    QTest::newRow("project without sheets in the year")
        << args({"folhas-projeto", "--projeto", "7", "--ano", "2010"}) << 1
        << QStringLiteral("Não existem registros correspondentes aos parâmetros.");
    QTest::newRow("sheets of the year")
        << args({"folhas-ano", "--ano", "2010"}) << 0 << QStringLiteral("FOLHAS DE PAGAMENTO POR MÊS");
}

void TestReportCli::yearReports()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    test::TempDataFolder folder;
    prepareSheet(folder);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("relatório.pdf"));
    const Run run = runCli(folder.path(),
                           QStringList{QStringLiteral("report")} + arguments +
                               QStringList{QStringLiteral("--user"), QStringLiteral("administrador"),
                                           QStringLiteral("--pdf"), pdf},
                           QStringLiteral("segredo1"));
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    const QString text = test::squeezed(test::pdfPages(pdf).join(QString()));
    QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("1.500,00")), qPrintable(text));
}

void TestReportCli::spreadsheetExport_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("xlsx") << QStringLiteral("--xlsx") << QStringLiteral("pagamentos.xlsx");
    QTest::newRow("csv") << QStringLiteral("--csv") << QStringLiteral("pagamentos.csv");
}

// The payments of a CPF: the month heading, then the detail line under its column headings.
void TestReportCli::spreadsheetExport()
{
    QFETCH(QString, option);
    QFETCH(QString, fileName);

    test::TempDataFolder folder;
    prepareSheet(folder);
    QTemporaryDir out;
    const QString file = out.filePath(fileName);
    const Run run =
        runCli(folder.path(),
               {QStringLiteral("report"), QStringLiteral("pagamentos-cpf"), QStringLiteral("--cpf"),
                QStringLiteral("52998224725"), QStringLiteral("--ano"), QStringLiteral("2010"),
                QStringLiteral("--user"), QStringLiteral("administrador"), option, file},
               QStringLiteral("segredo1"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(), QStringLiteral("Planilha gravada em %1 (1 linha).").arg(file));

    if (option == QStringLiteral("--xlsx")) {
        QCOMPARE(
            test::workbookRows(file),
            (QStringList{QStringLiteral("s:Mês\ts:Cod. Folha\ts:Data Pgto.\ts:Bruto\ts:Pensão\ts:INSS\t"
                                        "s:IR Retido\ts:Outros Desc.\ts:Líquido"),
                         QStringLiteral("s:março\ts:FL-00042\td:2010-03-10\tn:1500.0\t\t\t\t\tn:1500.0")}));
        return;
    }
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(),
             QByteArray("\xEF\xBB\xBF") +
                 QStringLiteral("Mês;Cod. Folha;Data Pgto.;Bruto;Pensão;INSS;IR Retido;Outros Desc.;"
                                "Líquido\r\n"
                                "março;FL-00042;10/03/2010;1500,00;;;;;1500,00\r\n")
                     .toUtf8());
}

void TestReportCli::spreadsheetExportRefusals_data()
{
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("message");
    QTest::newRow("two outputs") << QStringList{QStringLiteral("--pdf"), QStringLiteral("a.pdf"),
                                                QStringLiteral("--csv"), QStringLiteral("a.csv")}
                                 << QStringLiteral("Use apenas uma das opções --pdf, --xlsx e --csv.");
    QTest::newRow("suffix of another kind") << QStringList{QStringLiteral("--xlsx"), QStringLiteral("a.csv")}
                                            << QStringLiteral("O arquivo de --xlsx deve terminar em .xlsx.");
    QTest::newRow("no output") << QStringList{}
                               << QStringLiteral(
                                      "Informe o arquivo a gravar com --pdf ARQUIVO (ou --xlsx / --csv "
                                      "ARQUIVO).");
}

void TestReportCli::spreadsheetExportRefusals()
{
    QFETCH(QStringList, output);
    QFETCH(QString, message);

    test::TempDataFolder folder;
    prepare(folder);
    QTemporaryDir out;
    QStringList arguments{QStringLiteral("report"), QStringLiteral("historico"), QStringLiteral("--user"),
                          QStringLiteral("administrador")};
    for (const QString &argument : output)
        arguments.append(argument.contains(u'.') ? out.filePath(argument) : argument);
    const Run run = runCli(folder.path(), arguments, QStringLiteral("segredo1"));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(QDir(out.path()).isEmpty());
}

// A user name typed at the log-in, or a person's address, that a spreadsheet program would run
// as a formula opens as the text it is: a leading apostrophe. The amounts stay numbers (see
// spreadsheetExport).
void TestReportCli::csvTextsAreNeverFormulas()
{
    test::TempDataFolder folder;
    prepare(folder);
    {
        TdmPrincipal dm(Database::open(folder.location()));
        dm.database().pinClock(QDateTime(QDate(2010, 3, 12), QTime(9, 0, 0)));
        for (const QString &usuario :
             {QStringLiteral("=HYPERLINK(\"h\";\"a\")"), QStringLiteral("+1+1"), QStringLiteral("-2+3"),
              QStringLiteral("@SOMA(1)"), QStringLiteral("maria-2")})
            dm.RegistraEvento(QStringLiteral("Tentativa de Logon Mal sucedida;"), usuario);
    }
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("historico.csv"));
    const Run run =
        runCli(folder.path(),
               {QStringLiteral("report"), QStringLiteral("historico"), QStringLiteral("--user"),
                QStringLiteral("administrador"), QStringLiteral("--de"), QStringLiteral("12/03/2010"),
                QStringLiteral("--ate"), QStringLiteral("12/03/2010"), QStringLiteral("--csv"), file},
               QStringLiteral("segredo1"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    // Each as the field is written: quoted (quotes doubled) when it holds ';' or '"'.
    for (const QString &campo :
         {QStringLiteral(";\"'=HYPERLINK(\"\"h\"\";\"\"a\"\")\";"), QStringLiteral(";'+1+1;"),
          QStringLiteral(";'-2+3;"), QStringLiteral(";'@SOMA(1);"), QStringLiteral(";maria-2;")})
        QVERIFY2(text.contains(campo), qPrintable(campo + QStringLiteral(" in\n") + text));
}

QTEST_GUILESS_MAIN(TestReportCli)
#include "tst_reportcli.moc"
