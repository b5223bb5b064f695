#include "db/database.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "fixtures.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

using namespace kelm;

namespace
{

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run runCli(const QStringList &arguments, const QString &dataDir = {})
{
    QProcess process;
    QStringList all;
    if (!dataDir.isEmpty())
        all << QStringLiteral("--data-dir") << dataDir;
    process.start(QStringLiteral(KELM_CLI_PATH), all + arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString sqlite3Tool(const QString &file, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initCreatesAndRefusesToReplace();
    void upgradeSecondRunChangesNothing();
    void check_data();
    void check();
    void dv_data();
    void dv();
    void resetPasswordWritesAuditEvent();
    void resetPasswordIsKeptOnlyWithItsEvent();
    void fileStaysReadableBySqlite3Tool();
    void checkDatabaseReadsEveryPage();
    void helpOnEveryCommand_data();
    void helpOnEveryCommand();
};

void TestCli::initCreatesAndRefusesToReplace()
{
    test::TempDataFolder folder;
    const Run first = runCli({QStringLiteral("init")}, folder.path());
    QCOMPARE(first.exitCode, 0);
    if (test::testingOnPostgres()) {
        TdmPrincipal dm(Database::open(folder.location()));
        QVERIFY(SqlDialect(dm.connection()).tableExists(QStringLiteral("tbl_usuario")));
    } else {
        QVERIFY(QFile::exists(folder.databaseFile()));
    }
    const Run second = runCli({QStringLiteral("init")}, folder.path());
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("não será substituído")), qPrintable(second.err));
}

void TestCli::upgradeSecondRunChangesNothing()
{
    test::TempDataFolder folder;
    test::writeOldShapeDatabase(folder.databaseFile());
    const Run first = runCli({QStringLiteral("upgrade")}, folder.path());
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.contains(
                 QStringLiteral("Tipo de cadastro renomeado: SERVIDOR -> SERVIDOR (SEM INSS E COM IR)")),
             qPrintable(first.out));
    const Run second = runCli({QStringLiteral("upgrade")}, folder.path());
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out.trimmed(), QStringLiteral("O banco de dados já está atualizado."));

    const Run missing = runCli({QStringLiteral("upgrade")}, folder.path() + QStringLiteral("/nada"));
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("não foi encontrado")), qPrintable(missing.err));
}

void TestCli::check_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    const auto row = [](const char *name, const QString &kind, const QString &value, int code,
                        const QString &text) {
        QTest::newRow(name) << QStringList{QStringLiteral("check"), kind, value} << code << text;
    };
    row("cpf valid", QStringLiteral("cpf"), QStringLiteral("12345678909"), 0, QStringLiteral("CPF válido."));
    row("cpf with punctuation", QStringLiteral("cpf"), QStringLiteral("123.456.789-09"), 0,
        QStringLiteral("CPF válido."));
    row("cpf invalid", QStringLiteral("cpf"), QStringLiteral("12345678900"), 1,
        QStringLiteral("CPF inválido."));
    row("cpf short", QStringLiteral("cpf"), QStringLiteral("1234567890"), 2,
        QStringLiteral("CPF malformado: \"1234567890\" deve ter 11 dígitos."));
    row("cpf letters", QStringLiteral("cpf"), QStringLiteral("1234567890A"), 2,
        QStringLiteral("CPF malformado: \"1234567890A\" deve ter 11 dígitos."));
    row("cnpj valid", QStringLiteral("cnpj"), QStringLiteral("11.222.333/0001-81"), 0,
        QStringLiteral("CNPJ válido."));
    row("cnpj invalid", QStringLiteral("cnpj"), QStringLiteral("11222333000182"), 1,
        QStringLiteral("CNPJ inválido."));
    row("cnpj comma", QStringLiteral("cnpj"), QStringLiteral("7628193500,268"), 2,
        QStringLiteral("CNPJ malformado: \"7628193500,268\" deve ter 14 caracteres: 12 letras ou dígitos e 2 "
                       "dígitos verificadores."));
    row("cnpj alphanumeric", QStringLiteral("cnpj"), QStringLiteral("12.ABC.345/01DE-35"), 0,
        QStringLiteral("CNPJ válido."));
    row("cnpj alphanumeric lower case", QStringLiteral("cnpj"), QStringLiteral("12abc34501de35"), 0,
        QStringLiteral("CNPJ válido."));
    row("cnpj alphanumeric wrong digit", QStringLiteral("cnpj"), QStringLiteral("12ABC34501DE36"), 1,
        QStringLiteral("CNPJ inválido."));
    row("cnpj letter as check digit", QStringLiteral("cnpj"), QStringLiteral("12ABC34501DE3A"), 2,
        QStringLiteral("CNPJ malformado: \"12ABC34501DE3A\" deve ter 14 caracteres: 12 letras ou dígitos "
                       "e 2 dígitos verificadores."));
    row("pis valid", QStringLiteral("pis"), QStringLiteral("12345678900"), 0,
        QStringLiteral("PIS/PASEP/NIT válido."));
    row("pis invalid", QStringLiteral("pis"), QStringLiteral("12345678901"), 1,
        QStringLiteral("PIS/PASEP/NIT inválido."));
    row("unknown kind", QStringLiteral("rg"), QStringLiteral("123"), 2,
        QStringLiteral("Tipo desconhecido: rg (use cpf, cnpj ou pis)."));
}

void TestCli::check()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE((run.out + run.err).trimmed(), output);
}

void TestCli::dv_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("bb") << QStringList{QStringLiteral("001"), QStringLiteral("00001"),
                                       QStringLiteral("12345")}
                        << 0 << QStringLiteral("5");
    QTest::newRow("bb remainder 1") << QStringList{QStringLiteral("001"), QStringLiteral("1"),
                                                   QStringLiteral("6")}
                                    << 0 << QStringLiteral("X");
    QTest::newRow("itau 341") << QStringList{QStringLiteral("341"), QStringLiteral("0001"),
                                             QStringLiteral("12345")}
                              << 0 << QStringLiteral("4");
    QTest::newRow("bradesco remainder 1")
        << QStringList{QStringLiteral("237"), QStringLiteral("1"), QStringLiteral("6")} << 0
        << QStringLiteral("0");
    QTest::newRow("other bank")
        << QStringList{QStringLiteral("999"), QStringLiteral("1"), QStringLiteral("6")} << 2
        << QStringLiteral("O banco 999 não tem cálculo de dígito verificador (use 001, 237, 341, "
                          "033 ou 104).");
    QTest::newRow("branch longer than stored")
        << QStringList{QStringLiteral("341"), QString(100000, u'1'), QStringLiteral("12345")} << 2
        << QStringLiteral("A agência deve ter no máximo 5 dígitos.");
    QTest::newRow("account longer than stored")
        << QStringList{QStringLiteral("001"), QStringLiteral("1"), QString(100000, u'7')} << 2
        << QStringLiteral("A conta deve ter no máximo 12 dígitos.");
    QTest::newRow("twelve-digit account")
        << QStringList{QStringLiteral("001"), QStringLiteral("00001"), QStringLiteral("000000012345")} << 0
        << QStringLiteral("5");
    QTest::newRow("comma") << QStringList{QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("1,2")}
                           << 2 << QStringLiteral("'1,2' não é um número válido.");
}

void TestCli::dv()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const Run run = runCli(QStringList{QStringLiteral("dv")} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE((run.out + run.err).trimmed(), output);
}

void TestCli::resetPasswordWritesAuditEvent()
{
    test::TempDataFolder folder;
    {
        auto dm = folder.createDatabase();
        dm->connection().exec(QStringLiteral("UPDATE tbl_usuario SET senha_usuario = 'perdida'"));
    }
    const Run run =
        runCli({QStringLiteral("user"), QStringLiteral("reset-password"), QStringLiteral("administrador")},
               folder.path());
    QCOMPARE(run.exitCode, 0);
    TdmPrincipal dm(Database::open(folder.location()));
    QSqlQuery query(dm.connection());
    QVERIFY(query.exec(QStringLiteral("SELECT senha_usuario FROM tbl_usuario")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("woOJ7ibDiM8="));
    QVERIFY(query.exec(QStringLiteral("SELECT usuario_evento, id_evento FROM tbl_audit")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("kelm-cli"));
    QVERIFY(query.value(1).toString().startsWith(
        QStringLiteral("Senha redefinida pela linha de comando; Usuário: administrador;")));

    const Run unknown = runCli(
        {QStringLiteral("user"), QStringLiteral("reset-password"), QStringLiteral("zeca")}, folder.path());
    QCOMPARE(unknown.exitCode, 1);
}

// A failure after the password was stored but before its event must leave neither.
void TestCli::resetPasswordIsKeptOnlyWithItsEvent()
{
    test::TempDataFolder folder;
    {
        auto dm = folder.createDatabase();
        execSql(dm->connection(), QStringLiteral("UPDATE tbl_usuario SET senha_usuario = 'perdida'"));
        if (test::testingOnPostgres()) {
            execSql(dm->connection(),
                    QStringLiteral("CREATE FUNCTION recusa_evento() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$ BEGIN RAISE EXCEPTION 'recusado'; END $$"));
            execSql(dm->connection(), QStringLiteral("CREATE TRIGGER sem_eventos BEFORE INSERT ON tbl_audit "
                                                     "FOR EACH ROW EXECUTE FUNCTION recusa_evento()"));
        } else {
            execSql(dm->connection(), QStringLiteral("CREATE TRIGGER sem_eventos BEFORE INSERT ON tbl_audit "
                                                     "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        }
    }
    const Run run =
        runCli({QStringLiteral("user"), QStringLiteral("reset-password"), QStringLiteral("administrador")},
               folder.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("recusado")), qPrintable(run.err));
    TdmPrincipal dm(Database::open(folder.location()));
    QSqlQuery query(dm.connection());
    QVERIFY(query.exec(QStringLiteral("SELECT senha_usuario FROM tbl_usuario")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("perdida"));
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM tbl_audit")) && query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

void TestCli::fileStaysReadableBySqlite3Tool()
{
    KELM_SKIP_ON_POSTGRES("about the SQLite file read by another program; the server has no file");
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 tool is not installed");
    test::TempDataFolder folder;
    {
        auto dm = folder.createDatabase();
        dm->RegistraEvento(QStringLiteral("Sistema Inicializado;"), QStringLiteral("josé"));
    }
    QCOMPARE(sqlite3Tool(folder.databaseFile(), QStringLiteral("PRAGMA integrity_check")),
             QStringLiteral("ok"));
    QCOMPARE(sqlite3Tool(folder.databaseFile(), QStringLiteral("SELECT usuario_evento FROM tbl_audit")),
             QStringLiteral("josé"));
    QCOMPARE(sqlite3Tool(folder.databaseFile(), QStringLiteral("SELECT COUNT(*) FROM tbl_tipocadastro")),
             QStringLiteral("25"));
}

// The sqlite3 tool's own reading of every page is the reference for sound and damaged.
void TestCli::checkDatabaseReadsEveryPage()
{
    KELM_SKIP_ON_POSTGRES("damages pages of the SQLite file; the server keeps its own storage");
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 tool is not installed");
    test::TempDataFolder folder;
    {
        auto dm = folder.createDatabase();
        for (int i = 0; i < 50; ++i)
            dm->RegistraEvento(QStringLiteral("evento %1;").arg(i), QStringLiteral("teste"));
    }
    const QString file = folder.databaseFile();
    QCOMPARE(sqlite3Tool(file, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    const Run sound = runCli({QStringLiteral("check-database")}, folder.path());
    QCOMPARE(sound.exitCode, 0);
    QCOMPARE(sound.out.trimmed(),
             QStringLiteral("O banco de dados \"%1\" foi lido por inteiro e está íntegro.")
                 .arg(QDir::toNativeSeparators(file)));

    test::damageAuditTable(file);
    QVERIFY(sqlite3Tool(file, QStringLiteral("PRAGMA quick_check")) != QStringLiteral("ok"));
    const Run damaged = runCli({QStringLiteral("check-database")}, folder.path());
    QCOMPARE(damaged.exitCode, 1);
    QCOMPARE(
        damaged.err.trimmed(),
        QStringLiteral("O banco de dados \"%1\" está danificado. Restaure a cópia de segurança mais recente "
                       "(KELM_BACKUP_….zip, na pasta do banco de dados).")
            .arg(QDir::toNativeSeparators(file)));
    QVERIFY(damaged.out.isEmpty());
}

void TestCli::helpOnEveryCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("global") << QStringList{QStringLiteral("--help")};
    for (const char *command : {"init", "upgrade", "check-database", "check", "dv", "user"})
        QTest::newRow(command) << QStringList{QString::fromLatin1(command), QStringLiteral("--help")};
}

void TestCli::helpOnEveryCommand()
{
    QFETCH(QStringList, arguments);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Uso")), qPrintable(run.out));
    // The headings of the help in Portuguese, as everything else it says.
    for (const char *english : {"Usage:", "Options:", "Arguments:"})
        QVERIFY2(!run.out.contains(QString::fromLatin1(english)), qPrintable(run.out));
    if (arguments.size() > 1)
        QVERIFY2(run.out.contains(QStringLiteral("\nOpções:\n")), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
