#include "backup/backup.h"
#include "backup/databasecopy.h"
#include "clirun.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "testdatabase.h"
#include "toolreads.h"
#include "util/passwordcipher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace kelm;
using test::psqlReads;
using test::sqlite3Reads;

// Copying the whole database into an empty one and restoring a backup archive, through
// kelm-cli as an administrator runs them. What the copy holds is compared with the `sqlite3`
// tool's dump of every table, not with anything this system reads.
namespace
{

const QString Senha = QStringLiteral("segredo1");

// The `sqlite3` tool's dump of the whole file: schema, every row of every table, the
// AUTOINCREMENT counters.
QString dump(const QString &file)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".dump")});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
        return QStringLiteral("sqlite3 falhou: ") + QString::fromUtf8(sqlite.readAllStandardError());
    return QString::fromUtf8(sqlite.readAllStandardOutput());
}

QString withoutAudit(const QString &dumped)
{
    QStringList lines = dumped.split(u'\n');
    lines.removeIf([](const QString &line) { return line.contains(QStringLiteral("tbl_audit")); });
    return lines.join(u'\n');
}

// A database with a bit of everything: a person with amounts and accents, a sheet with an
// item, a user with a stored password, a deleted payer whose number the counter still keeps.
void fill(TdmPrincipal &dm)
{
    storePassword(dm, QStringLiteral("ADMINISTRADOR"), Senha);
    const QSqlDatabase db = dm.connection();
    SqlQuery(db,
             QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, nivel_nivelacesso, "
                            "bloqueado_usuario, senha_usuario) VALUES ('maria', 'MARIA', 'USUÁRIO', 0, :s)"))
        .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("senha123")))
        .exec();
    test::PessoaBuilder(QStringLiteral("52998224725"))
        .nome(QStringLiteral("JOÃO D'ÁVILA"))
        .tipo(QStringLiteral("AUTÔNOMO"))
        .banco(QStringLiteral("237"))
        .agencia(QStringLiteral("01234"))
        .conta(QStringLiteral("000000056789"))
        .dacConta(QStringLiteral("7 "))
        .auxilioAlimentacao(1234567)
        .insert(db);
    execSql(db, QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ'), "
                               "(2, 'APAGADO')"));
    execSql(db, QStringLiteral("DELETE FROM tbl_pagador WHERE cod_pagador = 2"));
    execSql(db,
            QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, cod_pagador, fechada_folha, "
                           "processo_folha, periodo_folha) VALUES ('FOLHA DE MARÇO', '2024-03-01 00:00:00', "
                           "1, 0, '123', 'Março')"));
    execSql(db,
            QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                           "salbruto_itemfolha, salliq_itemfolha, nome_funcao, qtd_funcao, "
                           "dtprevpag_itemfolha) VALUES (1, '52998224725', 'AUTÔNOMO', 12345678, 11111111, "
                           "'NENHUMA', 0, '2024-03-05 00:00:00')"));
    // Rows of the tables and columns the upgrade adds, the eSocial ones among them.
    execSql(db, QStringLiteral("UPDATE tbl_cadpessoal SET dtNascto = '1980-07-15', sexo = 'M', racaCor = 1, "
                               "paisNac = '105' WHERE cpf_cadpessoal = '52998224725'"));
    execSql(db,
            QStringLiteral("INSERT INTO tbl_esocial_config (chave, valor) VALUES ('nrInsc', '12345678')"));
    execSql(db, QStringLiteral(
                    "INSERT INTO tbl_esocial_evento (id_evento, tipo_evento, perApur, cpf, chave, xml, "
                    "estado) VALUES ('ID1123456780000002024030510000000001', 'S-1200', '2024-03', "
                    "'52998224725', '52998224725', '<eSocial/>', 'GERADO')"));
}

QStringList sortedLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    lines.sort();
    return lines;
}

QStringList auditRows(const QString &dumped)
{
    QStringList lines = dumped.split(u'\n');
    lines.removeIf(
        [](const QString &line) { return !line.startsWith(QStringLiteral("INSERT INTO tbl_audit")); });
    return lines;
}

// The bytes of one entry of a zip archive, as Python's zipfile reads it.
QByteArray zipEntry(const QString &archive, const QString &entry)
{
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
         archive, entry});
    python.waitForFinished(60000);
    return python.readAllStandardOutput();
}

// What pg_restore makes of a custom-format dump: its table of contents, or one table's rows.
QString pgRestoreReads(const QString &dump, const QStringList &options)
{
    QProcess restore;
    restore.start(QStringLiteral("pg_restore"), options + QStringList{dump});
    restore.waitForFinished(60000);
    return QString::fromUtf8(restore.readAllStandardOutput());
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copyHoldsEveryRowAsStored();
    void copyRefusesATargetWithData();
    void copyThroughAServerGivesIdenticalRows();
    void copyAndRestoreRefuseAPlainUser_data();
    void copyAndRestoreRefuseAPlainUser();
    void restoreKeepsTheReplacedDatabase();
    void restoreRefusedWhileAnotherProgramHasTheDatabaseOpen();
    void restoreRefusesAFileThatIsNotABackup();
    void restoreOverADamagedFile();
    void serverBackupAndRestore();
    void fileBackupRestoredOnAServer();

private:
    QString databaseFile() const { return m_folder->databaseFile(); }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_elsewhere; // a folder outside the data folder
};

void TestDatabaseCopy::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    auto dm = m_folder->createDatabase();
    fill(*dm);
}

void TestDatabaseCopy::cleanup()
{
    m_folder.reset();
    m_elsewhere.reset();
}

void TestDatabaseCopy::copyHoldsEveryRowAsStored()
{
    KELM_SKIP_ON_POSTGRES("compares sqlite3's dump of the file; a server as the source is tested from the "
                          "file run (copyThroughAServerGivesIdenticalRows)");
    const QString target = m_elsewhere->filePath(QStringLiteral("copia.db"));
    const auto run = test::runKelmCli(m_folder->path(),
                                      {QStringLiteral("copy-database"), QStringLiteral("--to"), target,
                                       QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                      Senha);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Banco de dados copiado para \"%1\"").arg(target)),
             qPrintable(run.out));

    const QString original = dump(databaseFile());
    QVERIFY(original.contains(QStringLiteral("JOÃO D''ÁVILA")));
    QVERIFY(original.contains(QStringLiteral("INSERT INTO sqlite_sequence VALUES('tbl_pagador',2);")));
    QCOMPARE(dump(target), original);
    // Owner-only, like the database; nothing left under a temporary name.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(target) & others, QFileDevice::Permissions());
    QVERIFY(!QFile::exists(target + QStringLiteral(".copiando")));
    // The copy is a database of this system, opened like any other.
    QVERIFY(Database::open(target));
}

void TestDatabaseCopy::copyRefusesATargetWithData()
{
    const QString target = m_elsewhere->filePath(QStringLiteral("ocupado.db"));
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {target, QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);")});
    QVERIFY(sqlite.waitForFinished());
    const QByteArray before = bytesOf(target);

    const auto run = test::runKelmCli(m_folder->path(),
                                      {QStringLiteral("copy-database"), QStringLiteral("--to"), target,
                                       QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                      Senha);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed(),
             QStringLiteral("O destino \"%1\" já contém dados. A cópia só é feita para um banco "
                            "de dados vazio; nada foi alterado.")
                 .arg(target));
    QCOMPARE(bytesOf(target), before);
}

void TestDatabaseCopy::copyThroughAServerGivesIdenticalRows()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server (scripts/test, or scripts/pg-test-server.sh)");
    KELM_SKIP_ON_POSTGRES("the round trip starts from a file");
    const test::PgTestDatabase server;
    const QStringList asAdministrator{QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")};
    auto run = test::runKelmCli(
        m_folder->path(),
        QStringList{QStringLiteral("copy-database"), QStringLiteral("--to"), server.url()} + asAdministrator,
        Senha);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QString original = dump(databaseFile());

    // The server holds what the file holds, as psql reads it.
    for (const QString &sql :
         {QStringLiteral(
              "SELECT count(*), sum(salbruto_itemfolha), sum(salliq_itemfolha) FROM tbl_itemfolha"),
          QStringLiteral("SELECT nome_cadpessoal || '|' || auxilioAlimentacao FROM tbl_cadpessoal"),
          QStringLiteral("SELECT senha_usuario FROM tbl_usuario ORDER BY id_usuario"),
          QStringLiteral("SELECT dtcria_folha || '|' || periodo_folha FROM tbl_folha"),
          QStringLiteral("SELECT count(*) FROM tbl_audit"), QStringLiteral("SELECT count(*) FROM inss")})
        QCOMPARE(psqlReads(server.url(), sql).replace(u'|', u' '),
                 sqlite3Reads(databaseFile(), sql).replace(u'|', u' '));
    // The next payer number continues after the deleted one, as on the file.
    QCOMPARE(
        psqlReads(server.url(),
                  QStringLiteral("SELECT nextval(pg_get_serial_sequence('tbl_pagador', 'cod_pagador'))")),
        QStringLiteral("3"));
    QCOMPARE(
        psqlReads(server.url(),
                  QStringLiteral("SELECT setval(pg_get_serial_sequence('tbl_pagador', 'cod_pagador'), 2)")),
        QStringLiteral("2"));

    // And back into a file: the same rows, counters included, as the sqlite3 tool dumps them.
    const QString back = m_elsewhere->filePath(QStringLiteral("devolta.db"));
    run = test::runKelmCli(m_folder->path(),
                           QStringList{QStringLiteral("--database"), server.url(),
                                       QStringLiteral("copy-database"), QStringLiteral("--to"), back} +
                               asAdministrator,
                           Senha);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QString returned = dump(back);
    QVERIFY(returned.contains(QStringLiteral("JOÃO D''ÁVILA")));
    QCOMPARE(sortedLines(withoutAudit(returned)), sortedLines(withoutAudit(original)));
    // The server recorded its own copy before making it: one event more, the others as they were.
    const QStringList events = auditRows(returned);
    QCOMPARE(events.mid(0, events.size() - 1), auditRows(original));

    // A server database that holds data is refused and left as it was.
    const QString before = psqlReads(server.url(), QStringLiteral("SELECT count(*) FROM tbl_audit"));
    run = test::runKelmCli(
        m_folder->path(),
        QStringList{QStringLiteral("copy-database"), QStringLiteral("--to"), server.url()} + asAdministrator,
        Senha);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.contains(QStringLiteral("já contém dados. A cópia só é feita para um banco de dados vazio; "
                                        "nada foi alterado.")),
        qPrintable(run.err));
    QCOMPARE(psqlReads(server.url(), QStringLiteral("SELECT count(*) FROM tbl_audit")), before);
}

void TestDatabaseCopy::copyAndRestoreRefuseAPlainUser_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("copy-database") << QStringList{QStringLiteral("copy-database"), QStringLiteral("--to"),
                                                  QStringLiteral("copia.db")}
                                   << QStringLiteral("Você não tem permissões para Copiar o Banco de Dados.");
    QTest::newRow("restore") << QStringList{QStringLiteral("restore"), QStringLiteral("backup.zip"),
                                            QStringLiteral("--yes")}
                             << QStringLiteral(
                                    "Você não tem permissões para Restaurar uma Cópia de Segurança.");
}

void TestDatabaseCopy::copyAndRestoreRefuseAPlainUser()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString before = dump(databaseFile());
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(m_elsewhere->path());
    const auto run = test::runKelmCli(
        m_folder->path(), arguments + QStringList{QStringLiteral("--user"), QStringLiteral("maria")},
        QStringLiteral("senha123"));
    QDir::setCurrent(cwd);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(m_elsewhere->filePath(QStringLiteral("copia.db"))));
    QCOMPARE(withoutAudit(dump(databaseFile())), withoutAudit(before));
}

void TestDatabaseCopy::restoreKeepsTheReplacedDatabase()
{
    KELM_SKIP_ON_POSTGRES("compares sqlite3's dump of the file; restoring into a server is tested from the "
                          "file run (serverBackupAndRestore, fileBackupRestoredOnAServer)");
    QString archive;
    {
        TdmPrincipal dm(Database::open(databaseFile()));
        dm.database().pinClock(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
        test::ScriptedInteraction progress;
        archive = writeBackupArchive(dm.database(), progress);
    }
    const QString saved = dump(databaseFile());
    // Work done after the backup: it goes with the replaced database.
    {
        TdmPrincipal dm(Database::open(databaseFile()));
        test::PessoaBuilder(QStringLiteral("11144477735"))
            .nome(QStringLiteral("DEPOIS DO BACKUP"))
            .insert(dm.connection());
    }
    const QString replaced = dump(databaseFile());

    const auto run = test::runKelmCli(m_folder->path(),
                                      {QStringLiteral("restore"), archive, QStringLiteral("--yes"),
                                       QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                      Senha);
    QCOMPARE(run.exitCode, 0);
    const QStringList kept = QDir(QFileInfo(databaseFile()).absolutePath())
                                 .entryList({QStringLiteral("kelm.db.anterior-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptFile = QFileInfo(databaseFile()).absoluteDir().filePath(kept.constFirst());
    QVERIFY2(run.err.contains(QStringLiteral("Cópia de segurança restaurada. O banco de dados anterior foi "
                                             "guardado em \"%1\".")
                                  .arg(keptFile)),
             qPrintable(run.err));

    // The live file holds the backup's rows; the history tells of the restore.
    QCOMPARE(withoutAudit(dump(databaseFile())), withoutAudit(saved));
    QVERIFY(dump(databaseFile()).contains(QStringLiteral("RESTAURAÇÃO da cópia de segurança ") + archive));
    // The replaced file keeps the later work, and every other row it had.
    QVERIFY(dump(keptFile).contains(QStringLiteral("DEPOIS DO BACKUP")));
    QCOMPARE(withoutAudit(dump(keptFile)), withoutAudit(replaced));
    QVERIFY(!QFile::exists(databaseFile() + QStringLiteral(".restaurado")));
}

void TestDatabaseCopy::restoreRefusedWhileAnotherProgramHasTheDatabaseOpen()
{
    KELM_SKIP_ON_POSTGRES("another program holding the SQLite file open");
    QString archive;
    {
        TdmPrincipal dm(Database::open(databaseFile()));
        test::ScriptedInteraction progress;
        archive = writeBackupArchive(dm.database(), progress);
    }
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {databaseFile()});
    QVERIFY(other.waitForStarted());
    other.write("SELECT COUNT(*) FROM tbl_usuario;\n");
    QVERIFY(other.waitForReadyRead());
    const qint64 otherPid = other.processId();
    const QString before = withoutAudit(dump(databaseFile()));

    const auto run = test::runKelmCli(m_folder->path(),
                                      {QStringLiteral("restore"), archive, QStringLiteral("--yes"),
                                       QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                      Senha);
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(
                 QStringLiteral("O banco de dados está aberto em outro programa (sqlite3, processo %1). "
                                "Feche o KELM nos outros computadores e tente novamente; nada foi "
                                "alterado.")
                     .arg(otherPid)),
             qPrintable(run.err));
    QCOMPARE(withoutAudit(dump(databaseFile())), before);
    QVERIFY(
        QDir(QFileInfo(databaseFile()).absolutePath()).entryList({QStringLiteral("kelm.db.*")}).isEmpty());
}

void TestDatabaseCopy::restoreRefusesAFileThatIsNotABackup()
{
    const QString notABackup = m_elsewhere->filePath(QStringLiteral("planilha.zip"));
    {
        QFile f(notABackup);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK não é um zip");
    }
    const QString before = withoutAudit(dump(databaseFile()));
    const auto run = test::runKelmCli(m_folder->path(),
                                      {QStringLiteral("restore"), notABackup, QStringLiteral("--yes"),
                                       QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                      Senha);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.contains(QStringLiteral("O arquivo \"%1\" não é uma cópia de segurança do KELM; nada foi "
                                        "alterado.")
                             .arg(notABackup)),
        qPrintable(run.err));
    QCOMPARE(withoutAudit(dump(databaseFile())), before);
}

void TestDatabaseCopy::restoreOverADamagedFile()
{
    KELM_SKIP_ON_POSTGRES("a damaged file");
    QString archive;
    {
        TdmPrincipal dm(Database::open(databaseFile()));
        test::ScriptedInteraction progress;
        archive = writeBackupArchive(dm.database(), progress);
    }
    const QString saved = dump(databaseFile());
    // The header overwritten: the file no longer opens, so nobody can log in to it.
    {
        QFile file(databaseFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, 'x'));
    }
    const QByteArray damaged = bytesOf(databaseFile());
    const auto run = test::runKelmCli(m_folder->path(),
                                      {QStringLiteral("restore"), archive, QStringLiteral("--yes"),
                                       QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                                      Senha);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(
        run.err.contains(QStringLiteral("O administrador foi conferido nos usuários da cópia de segurança.")),
        qPrintable(run.err));
    QCOMPARE(withoutAudit(dump(databaseFile())), withoutAudit(saved));
    const QStringList kept = QDir(QFileInfo(databaseFile()).absolutePath())
                                 .entryList({QStringLiteral("kelm.db.anterior-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(bytesOf(QFileInfo(databaseFile()).absoluteDir().filePath(kept.constFirst())), damaged);

    // A plain user of the backup may not restore it either.
    {
        QFile file(databaseFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, 'x'));
    }
    const auto plain = test::runKelmCli(m_folder->path(),
                                        {QStringLiteral("restore"), archive, QStringLiteral("--yes"),
                                         QStringLiteral("--user"), QStringLiteral("maria")},
                                        QStringLiteral("senha123"));
    QCOMPARE(plain.exitCode, 1);
    QVERIFY2(
        plain.err.contains(QStringLiteral("Você não tem permissões para Restaurar uma Cópia de Segurança.")),
        qPrintable(plain.err));
}

void TestDatabaseCopy::serverBackupAndRestore()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server (scripts/test, or scripts/pg-test-server.sh)");
    KELM_SKIP_ON_POSTGRES("the server's rows come from the file");
    const test::PgTestDatabase server;
    {
        auto file = Database::open(databaseFile());
        test::ScriptedInteraction progress;
        copyDatabase(file->connection(), server.location(), progress);
    }
    const QString sheets =
        QStringLiteral("SELECT string_agg(nome_folha || '/' || cod_folha, ',') FROM tbl_folha");
    const QString people = QStringLiteral("SELECT string_agg(nome_cadpessoal, ',') FROM tbl_cadpessoal");
    const QString savedSheets = psqlReads(server.url(), sheets);
    const QString savedPeople = psqlReads(server.url(), people);

    // BACKUP on the server: the day's archive holds pg_dump's custom format.
    QString archive;
    {
        TdmPrincipal dm(Database::open(server.location()));
        test::ScriptedInteraction progress;
        archive = writeBackupArchive(dm.database(), progress, m_elsewhere->path());
        QCOMPARE(QFileInfo(archive).fileName(),
                 QStringLiteral("KELM_BACKUP_%1.zip").arg(dm.database().now().date().toString(Qt::ISODate)));
    }
    const QString entry = m_elsewhere->filePath(QStringLiteral("conteudo.dump"));
    {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(zipEntry(archive, server.location().name + QStringLiteral(".dump")));
    }
    QVERIFY(pgRestoreReads(entry, {QStringLiteral("--list")})
                .contains(QStringLiteral("TABLE public tbl_itemfolha")));
    QVERIFY(pgRestoreReads(entry, {QStringLiteral("--data-only"), QStringLiteral("--table=tbl_cadpessoal"),
                                   QStringLiteral("--file=-")})
                .contains(QStringLiteral("JOÃO D'ÁVILA")));

    // Later work, then the restore: the archive's rows are back, the replaced ones kept as a dump.
    psqlReads(server.url(),
              QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, cod_pagador, fechada_folha) "
                             "VALUES ('DEPOIS DO BACKUP', '2024-04-01 00:00:00', 1, 0)"));
    psqlReads(server.url(), QStringLiteral("DELETE FROM tbl_itemfolha"));
    const QStringList restore{QStringLiteral("--database"),   server.url(),
                              QStringLiteral("restore"),      archive,
                              QStringLiteral("--yes"),        QStringLiteral("--user"),
                              QStringLiteral("ADMINISTRADOR")};
    auto run = test::runKelmCli(m_folder->path(), restore, Senha);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(psqlReads(server.url(), sheets), savedSheets);
    QCOMPARE(psqlReads(server.url(), people), savedPeople);
    QCOMPARE(psqlReads(server.url(), QStringLiteral("SELECT count(*) FROM tbl_itemfolha")),
             QStringLiteral("1"));
    QCOMPARE(psqlReads(server.url(),
                       QStringLiteral("SELECT count(*) FROM tbl_audit WHERE id_evento LIKE 'RESTAURAÇÃO%'")),
             QStringLiteral("1"));
    const QStringList kept =
        QDir(m_elsewhere->path())
            .entryList({server.location().name + QStringLiteral(".anterior-*.dump")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(pgRestoreReads(m_elsewhere->filePath(kept.constFirst()),
                           {QStringLiteral("--data-only"), QStringLiteral("--table=tbl_folha"),
                            QStringLiteral("--file=-")})
                .contains(QStringLiteral("DEPOIS DO BACKUP")));

    // A server's archive is not for a database in a file.
    const QString fileBefore = dump(databaseFile());
    run = test::runKelmCli(m_folder->path(),
                           {QStringLiteral("restore"), archive, QStringLiteral("--yes"),
                            QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                           Senha);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("só pode ser restaurada num banco de dados em servidor")),
             qPrintable(run.err));
    QCOMPARE(withoutAudit(dump(databaseFile())), withoutAudit(fileBefore));

    // A server database that lost its tables cannot be opened, and is restored all the same.
    psqlReads(server.url(), QStringLiteral("DROP TABLE tbl_usuario CASCADE"));
    run = test::runKelmCli(m_folder->path(), restore, Senha);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(psqlReads(server.url(), sheets), savedSheets);
    QVERIFY(Database::open(server.location()));
}

void TestDatabaseCopy::fileBackupRestoredOnAServer()
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_PG_HOST"))
        QSKIP("needs the test PostgreSQL server (scripts/test, or scripts/pg-test-server.sh)");
    KELM_SKIP_ON_POSTGRES("the archive comes from the file");
    QString archive;
    {
        TdmPrincipal dm(Database::open(databaseFile()));
        test::ScriptedInteraction progress;
        archive = writeBackupArchive(dm.database(), progress);
    }
    // A server database with the rows of a new database, and an administrator who knows the password.
    const test::PgTestDatabase server;
    {
        auto created = Database::create(server.location());
        TdmPrincipal dm(std::move(created));
        storePassword(dm, QStringLiteral("ADMINISTRADOR"), Senha);
    }
    const auto run =
        test::runKelmCli(m_folder->path(),
                         {QStringLiteral("--database"), server.url(), QStringLiteral("restore"), archive,
                          QStringLiteral("--yes"), QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")},
                         Senha);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (const QString &sql : {QStringLiteral("SELECT count(*), sum(salbruto_itemfolha) FROM tbl_itemfolha"),
                               QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal"),
                               QStringLiteral("SELECT senha_usuario FROM tbl_usuario ORDER BY id_usuario"),
                               QStringLiteral("SELECT count(*) FROM inss")})
        QCOMPARE(psqlReads(server.url(), sql).replace(u'|', u' '),
                 sqlite3Reads(databaseFile(), sql).replace(u'|', u' '));
    QCOMPARE(QDir(QFileInfo(archive).absolutePath())
                 .entryList({server.location().name + QStringLiteral(".anterior-*.dump")}, QDir::Files)
                 .size(),
             1);
}

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
