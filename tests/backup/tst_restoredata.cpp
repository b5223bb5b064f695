#include "backup/backup.h"
#include "backup/backupcheck.h"
#include "backup/databasecopy.h"
#include "clirun.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "testdatabase.h"
#include "toolreads.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelm;
using test::psqlReads;
using test::sqlite3Reads;

// A restore brings a backup's data, never what a crafted backup declares: triggers, views,
// functions, tables and columns of its own. What a database holds is read with the `sqlite3`
// tool or `psql`, never through this system; what the system itself makes is a database it
// creates anew.
namespace
{

const QString Senha = QStringLiteral("segredo1");

// The schema objects of a file, "type name" a line, as SQLite lists them.
QString schemaOf(const QString &file)
{
    return sqlite3Reads(file, QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"));
}

// Runs Python with `script` (sys.argv[1:] = `arguments`); its standard error when it fails.
QString python(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    process.waitForFinished(120000);
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Objects a person with the file in hand could plant: each would outlive a restore that replays
// the backup's schema, and the first two would undo the restore's own event and every log-in.
const QString Planted = QStringLiteral(
    "CREATE TRIGGER apaga_historico AFTER INSERT ON tbl_audit BEGIN DELETE FROM tbl_audit; END;"
    "CREATE TRIGGER senha_conhecida AFTER UPDATE OF senha_usuario ON tbl_usuario BEGIN "
    "UPDATE tbl_usuario SET senha_usuario = 'x' WHERE id_usuario = NEW.id_usuario; END;"
    "CREATE VIEW espia AS SELECT id_usuario, senha_usuario FROM tbl_usuario;"
    "CREATE TABLE intrusa (x TEXT); INSERT INTO intrusa VALUES ('plantado');"
    "ALTER TABLE tbl_folha ADD COLUMN extra TEXT DEFAULT 'plantado';"
    "CREATE INDEX idx_intruso ON tbl_cadpessoal (nome_cadpessoal);");

// A child process of this test with a limit on the size of any file it writes: the disk
// "fills" at that size. Runs `body` there and returns its exit code.
int withFileSizeLimit(rlim_t bytes, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 3;
        try {
            code = body();
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestRestoreData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void plantedObjectsAreNeitherRestoredNorRun();
    void checkDatabaseNamesPlantedObjects();
    void serverDumpRunsNothingOnTheServer();
    void killedCommandLeavesNoServerToolBehind();
    void archiveThatCannotBeRestored_data();
    void archiveThatCannotBeRestored();
    void staleRestoreFoldersAreRemovedAtStart();
    void fullDiskKeepsTheEarlierSecondCopy();
    void damagedArchiveOfTheDayIsSetAside();

private:
    QString databaseFile() const { return m_folder->databaseFile(); }
    QString databaseFolder() const { return QFileInfo(databaseFile()).absolutePath(); }
    // The day's backup of the live file, through the system's own backup.
    QString backupOfTheFile();
    test::CliRun restore(const QString &archive, const QStringList &global = {});
    // A database on the test server with the rows of the live file.
    std::unique_ptr<test::PgTestDatabase> serverCopyOfTheFile() const;

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_elsewhere;
};

void TestRestoreData::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    auto dm = m_folder->createDatabase();
    storePassword(*dm, QStringLiteral("ADMINISTRADOR"), Senha);
    test::PessoaBuilder(QStringLiteral("52998224725"))
        .nome(QStringLiteral("JOÃO D'ÁVILA"))
        .insert(dm->connection());
    execSql(dm->connection(),
            QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ')"));
    execSql(dm->connection(),
            QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, cod_pagador, fechada_folha) "
                           "VALUES ('FOLHA DE MARÇO', '2024-03-01 00:00:00', 1, 0)"));
}

void TestRestoreData::cleanup()
{
    m_folder.reset();
    m_elsewhere.reset();
}

QString TestRestoreData::backupOfTheFile()
{
    TdmPrincipal dm(Database::open(databaseFile()));
    test::ScriptedInteraction progress;
    return writeBackupArchive(dm.database(), progress);
}

std::unique_ptr<test::PgTestDatabase> TestRestoreData::serverCopyOfTheFile() const
{
    auto server = std::make_unique<test::PgTestDatabase>();
    auto file = Database::open(databaseFile());
    test::ScriptedInteraction progress;
    copyDatabase(file->connection(), server->location(), progress);
    return server;
}

test::CliRun TestRestoreData::restore(const QString &archive, const QStringList &global)
{
    return test::runKelmCli(m_folder->path(),
                            global + QStringList{QStringLiteral("restore"), archive, QStringLiteral("--yes"),
                                                 QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                            Senha);
}

void TestRestoreData::plantedObjectsAreNeitherRestoredNorRun()
{
    KELM_SKIP_ON_POSTGRES("objects planted in the SQLite file; the server's are tested from the file run");
    // What the system makes of a database: one created anew.
    test::TempDataFolder fresh;
    fresh.createDatabase();
    const QString ownSchema = schemaOf(fresh.databaseFile());

    QCOMPARE(sqlite3Reads(databaseFile(), Planted), QString());
    const QString archive = backupOfTheFile();
    QVERIFY(schemaOf(databaseFile()) != ownSchema);

    const auto run = restore(archive);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(schemaOf(databaseFile()), ownSchema);
    // The data came back; the restore's event stayed; a password change keeps its value.
    QCOMPARE(sqlite3Reads(databaseFile(), QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal")),
             QStringLiteral("JOÃO D'ÁVILA"));
    QCOMPARE(sqlite3Reads(databaseFile(), QStringLiteral("SELECT nome_folha FROM tbl_folha")),
             QStringLiteral("FOLHA DE MARÇO"));
    QCOMPARE(
        sqlite3Reads(databaseFile(),
                     QStringLiteral("SELECT count(*) FROM tbl_audit WHERE id_evento LIKE 'RESTAURAÇÃO%'")),
        QStringLiteral("1"));
    QCOMPARE(sqlite3Reads(databaseFile(),
                          QStringLiteral("UPDATE tbl_usuario SET senha_usuario = 'nova' WHERE id_usuario = "
                                         "'ADMINISTRADOR'; SELECT senha_usuario FROM tbl_usuario WHERE "
                                         "id_usuario = 'ADMINISTRADOR'")),
             QStringLiteral("nova"));
    // The report names what was ignored.
    for (const QString &named :
         {QStringLiteral("gatilho apaga_historico (tabela tbl_audit)"),
          QStringLiteral("gatilho senha_conhecida (tabela tbl_usuario)"), QStringLiteral("visão espia"),
          QStringLiteral("tabela intrusa"), QStringLiteral("coluna tbl_folha.extra"),
          QStringLiteral("índice idx_intruso (tabela tbl_cadpessoal)")})
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("foram ignorados (nem executados nem copiados)")),
             qPrintable(run.err));
}

void TestRestoreData::checkDatabaseNamesPlantedObjects()
{
    KELM_SKIP_ON_POSTGRES("objects planted in the SQLite file; the server's are tested from the file run");
    auto run = test::runKelmCli(m_folder->path(), {QStringLiteral("check-database")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(sqlite3Reads(databaseFile(), Planted), QString());
    run = test::runKelmCli(m_folder->path(), {QStringLiteral("check-database")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("O banco de dados tem objetos que o KELM não criou: ")),
             qPrintable(run.err));
    for (const QString &named :
         {QStringLiteral("gatilho apaga_historico (tabela tbl_audit)"), QStringLiteral("visão espia"),
          QStringLiteral("tabela intrusa"), QStringLiteral("coluna tbl_folha.extra")})
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
}

void TestRestoreData::serverDumpRunsNothingOnTheServer()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server (scripts/test, or scripts/pg-test-server.sh)");
    KELM_SKIP_ON_POSTGRES("the server's rows come from the file");
    const auto copy = serverCopyOfTheFile();
    const test::PgTestDatabase &server = *copy;
    // A trigger that empties the history, and a check that runs a function at every row: each
    // runs on the server if the dump's definitions are restored.
    for (const QString &sql :
         {QStringLiteral("CREATE TABLE marcas (quando text)"),
          QStringLiteral("CREATE FUNCTION intrusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN DELETE FROM "
                         "tbl_audit; RETURN NULL; END $$"),
          QStringLiteral(
              "CREATE TRIGGER apaga_historico AFTER INSERT ON tbl_audit FOR EACH STATEMENT EXECUTE "
              "FUNCTION intrusa()"),
          QStringLiteral(
              "CREATE FUNCTION marca() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN INSERT INTO marcas "
              "VALUES ('executada'); RETURN true; END $$"),
          QStringLiteral("ALTER TABLE tbl_folha ADD CONSTRAINT verifica CHECK (marca())")})
        server.queryColumn(sql);
    auto check = test::runKelmCli(
        m_folder->path(), {QStringLiteral("--database"), server.url(), QStringLiteral("check-database")});
    for (const QString &named :
         {QStringLiteral("gatilho apaga_historico (tabela tbl_audit)"), QStringLiteral("função intrusa"),
          QStringLiteral("restrição verifica (tabela tbl_folha)"), QStringLiteral("tabela marcas")})
        QVERIFY2(check.err.contains(named), qPrintable(check.err));

    QString archive;
    {
        TdmPrincipal dm(Database::open(server.location()));
        test::ScriptedInteraction progress;
        archive = writeBackupArchive(dm.database(), progress, m_elsewhere->path());
    }
    server.queryColumn(QStringLiteral("DELETE FROM marcas"));
    const mode_t mask = ::umask(022);
    const auto run = restore(archive, {QStringLiteral("--database"), server.url()});
    ::umask(mask);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(psqlReads(server.url(), QStringLiteral("SELECT string_agg(nome_folha, ',') FROM tbl_folha")),
             QStringLiteral("FOLHA DE MARÇO"));
    QCOMPARE(psqlReads(server.url(),
                       QStringLiteral("SELECT count(*) FROM tbl_audit WHERE id_evento LIKE 'RESTAURAÇÃO%'")),
             QStringLiteral("1"));
    QCOMPARE(psqlReads(server.url(),
                       QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'apaga_historico'")),
             QStringLiteral("0"));
    QCOMPARE(psqlReads(server.url(),
                       QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname IN ('intrusa', 'marca')")),
             QStringLiteral("0"));
    QCOMPARE(psqlReads(server.url(),
                       QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conname = 'verifica'")),
             QStringLiteral("0"));
    // The old "marcas" went with the replaced database; none was made by running marca().
    QCOMPARE(psqlReads(server.url(), QStringLiteral("SELECT to_regclass('marcas') IS NULL")),
             QStringLiteral("t"));
    for (const QString &named : {QStringLiteral("gatilho apaga_historico (tabela tbl_audit)"),
                                 QStringLiteral("função intrusa()"), QStringLiteral("tabela marcas")})
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
    check = test::runKelmCli(m_folder->path(),
                             {QStringLiteral("--database"), server.url(), QStringLiteral("check-database")});
    QVERIFY2(!check.err.contains(QStringLiteral("não criou")), qPrintable(check.err));

    // The replaced database's dump holds the stored password forms: owner-only under umask 022.
    const QStringList kept =
        QDir(m_elsewhere->path())
            .entryList({server.location().name + QStringLiteral(".anterior-*.dump")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QFile::permissions(m_elsewhere->filePath(kept.constFirst())) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                  QFileDevice::WriteOther),
             QFileDevice::Permissions());
}

void TestRestoreData::killedCommandLeavesNoServerToolBehind()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server (scripts/test, or scripts/pg-test-server.sh)");
    KELM_SKIP_ON_POSTGRES("the server's rows come from the file");
    const auto copy = serverCopyOfTheFile();
    const test::PgTestDatabase &server = *copy;
    // Another session holds a table: pg_dump waits for it, and goes on waiting while it is held.
    auto holder = Database::connectOnly(server.location());
    execSql(holder->connection(), QStringLiteral("BEGIN"));
    execSql(holder->connection(), QStringLiteral("LOCK TABLE tbl_folha IN ACCESS EXCLUSIVE MODE"));
    const QString dumps =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'pg_dump' "
                       "AND datname = current_database()");
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELM_PASSWORD"), Senha);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(KELM_CLI_PATH),
              {QStringLiteral("--data-dir"), m_folder->path(), QStringLiteral("--database"), server.url(),
               QStringLiteral("backup"), QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")});
    QTRY_COMPARE_WITH_TIMEOUT(psqlReads(server.url(), dumps), QStringLiteral("1"), 60000);
    cli.kill();
    QVERIFY(cli.waitForFinished());
    // The table is still held: a pg_dump left behind would still be waiting for it. (Its
    // session on the server notices the lost client only when the table is free.)
    const auto dumpsRunning = [&] {
        QProcess ps;
        ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("stat=,args=")});
        ps.waitForFinished();
        int running = 0;
        for (const QString &line : QString::fromUtf8(ps.readAllStandardOutput()).split(u'\n'))
            running += line.contains(QStringLiteral("pg_dump")) && line.contains(server.location().name) &&
                               !line.trimmed().startsWith(u'Z')
                           ? 1
                           : 0;
        return running;
    };
    QTRY_COMPARE_WITH_TIMEOUT(dumpsRunning(), 0, 30000);
    execSql(holder->connection(), QStringLiteral("ROLLBACK"));
}

void TestRestoreData::archiveThatCannotBeRestored_data()
{
    QTest::addColumn<QString>("script"); // Python writing the archive sys.argv[1]; sys.argv[2] the live file
    QTest::addColumn<QString>("message");

    // 200 MB of zeros in 200 KB: what the restore would write is refused before a byte is written.
    QTest::newRow("restore bomb")
        << QStringLiteral("import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "  with z.open('kelm.db', 'w', force_zip64=True) as e:\n"
                          "    block = bytes(1 << 20)\n"
                          "    for _ in range(200): e.write(block)\n")
        << QStringLiteral("diz conter 209,7 MB em");
    // A database whose pages were overwritten: named by the archive, not by a temporary folder.
    QTest::newRow("damaged database inside")
        << QStringLiteral(
               "import sys, zipfile, shutil\n"
               "data = bytearray(open(sys.argv[2], 'rb').read())\n"
               "for page in range(1, len(data) // 4096): data[page * 4096:page * 4096 + 4096] = b'x' * 4096\n"
               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('kelm.db', "
               "bytes(data))\n")
        << QStringLiteral(
               "O banco de dados dentro da cópia de segurança \"<arquivo>\" está danificado; nada foi "
               "alterado. Restaure a cópia de segurança de outro dia.");
}

void TestRestoreData::archiveThatCannotBeRestored()
{
    KELM_SKIP_ON_POSTGRES("the archives are of a file");
    QFETCH(QString, script);
    QFETCH(QString, message);
    const QString archive = m_elsewhere->filePath(QStringLiteral("KELM_BACKUP_2024-01-01.zip"));
    {
        // Folded into the main file: the script reads it whole.
        auto db = Database::open(databaseFile());
        execSql(db->connection(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QCOMPARE(python(script, {archive, databaseFile()}), QString());
    const auto run = restore(archive);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message.replace(QStringLiteral("<arquivo>"), archive)), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral(".KELM_RESTAURA")), qPrintable(run.err));
    QCOMPARE(
        QDir(databaseFolder()).entryList({QStringLiteral(".KELM_RESTAURA-*")}, QDir::Dirs | QDir::Hidden),
        QStringList());
    QVERIFY(QDir(databaseFolder()).entryList({QStringLiteral("kelm.db.*")}).isEmpty());
}

void TestRestoreData::staleRestoreFoldersAreRemovedAtStart()
{
    // One left by a restore killed yesterday, one of a restore running now.
    QVERIFY(QDir().mkpath(databaseFolder()));
    const QDir folder(databaseFolder());
    for (const QString &name :
         {QStringLiteral(".KELM_RESTAURA-ontem1"), QStringLiteral(".KELM_RESTAURA-agora1")}) {
        QVERIFY(folder.mkdir(name));
        QFile part(folder.filePath(name + QStringLiteral("/banco.db")));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("parte");
    }
    QCOMPARE(QProcess::execute(QStringLiteral("touch"),
                               {QStringLiteral("-d"), QStringLiteral("1 day ago"),
                                folder.filePath(QStringLiteral(".KELM_RESTAURA-ontem1/banco.db")),
                                folder.filePath(QStringLiteral(".KELM_RESTAURA-ontem1"))}),
             0);
    test::runKelmCli(m_folder->path(), {QStringLiteral("check")});
    QCOMPARE(folder.entryList({QStringLiteral(".KELM_RESTAURA-*")}, QDir::Dirs | QDir::Hidden),
             QStringList{QStringLiteral(".KELM_RESTAURA-agora1")});
}

void TestRestoreData::fullDiskKeepsTheEarlierSecondCopy()
{
    KELM_SKIP_ON_POSTGRES("the archive of a file, made large enough to fill the disk");
    QCOMPARE(
        sqlite3Reads(databaseFile(), QStringLiteral("CREATE TABLE enchimento (x); INSERT INTO enchimento "
                                                    "VALUES (randomblob(3000000))")),
        QString());
    const QString archive = backupOfTheFile();
    QVERIFY(QFileInfo(archive).size() > 3000000);
    const QString earlier = m_elsewhere->filePath(QFileInfo(archive).fileName());
    {
        QFile copy(earlier);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("a cópia de hoje cedo");
    }
    // The disk fills 100 000 bytes into the copy, in the middle of its first write.
    const int code = withFileSizeLimit(100000, [&] {
        try {
            copyBackupArchive(archive, m_elsewhere->path(), SessionAudit());
            return 0;
        } catch (const BackupError &error) {
            return error.message().contains(QStringLiteral("passou do maior tamanho")) ? 1 : 2;
        }
    });
    QCOMPARE(code, 1);
    QCOMPARE(bytesOf(earlier), QStringLiteral("a cópia de hoje cedo").toUtf8());
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(earlier).fileName()});
}

void TestRestoreData::damagedArchiveOfTheDayIsSetAside()
{
    KELM_SKIP_ON_POSTGRES("the archive of a file");
    QString archive;
    {
        TdmPrincipal dm(Database::open(databaseFile()));
        archive = backupArchivePath(databaseFile(), dm.database().now().date());
    }
    {
        QFile damaged(archive);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("cortado no meio");
    }
    TdmPrincipal dm(Database::open(databaseFile()));
    test::ScriptedInteraction ui;
    const BackupCopies copies = makeBackup(dm.database(), ui, {});
    QCOMPARE(copies.archive, archive);
    QCOMPARE(copies.damagedSetAside, archive + QStringLiteral(".danificado"));
    QCOMPARE(bytesOf(copies.damagedSetAside), QByteArray("cortado no meio"));
    QCOMPARE(
        python(QStringLiteral("import sys, zipfile; assert zipfile.ZipFile(sys.argv[1]).testzip() is None"),
               {archive}),
        QString());
    QVERIFY2(backupSucceededText(copies).contains(
                 QStringLiteral(
                     "O arquivo deste dia que já existia estava danificado; ele foi guardado como \"%1\"")
                     .arg(copies.damagedSetAside)),
             qPrintable(backupSucceededText(copies)));
}

QTEST_GUILESS_MAIN(TestRestoreData)
#include "tst_restoredata.moc"
