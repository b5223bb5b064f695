#include "backup/backup.h"
#include "backup/backupcheck.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace kelm;

namespace
{

// Also keeps the progress calls, which the progress window depends on.
class RecordingInteraction : public test::ScriptedInteraction
{
public:
    int begun = 0;
    int ended = 0;
    int lastStep = -1;
    void progressBegin(const QString &, int) override { ++begun; }
    void progressStep(int value) override { lastStep = value; }
    void progressEnd() override { ++ended; }
};

QStringList entryNames(const QString &archivePath)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return {QStringLiteral("<unreadable archive>")};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
    zip_discard(archive);
    return names;
}

// Extracts one entry to `target`; false when it is missing.
bool extractEntry(const QString &archivePath, const QString &name, const QString &target)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return false;
    QByteArray data;
    if (zip_file_t *entry = zip_fopen(archive, name.toUtf8().constData(), 0)) {
        char buffer[65536];
        zip_int64_t read = 0;
        while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(read));
        zip_fclose(entry);
    }
    zip_discard(archive);
    QFile out(target);
    return !data.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int countEvents(const QString &databaseFile, const QString &event)
{
    int count = -1;
    test::withRawConnection(databaseFile, [&](QSqlDatabase &db) {
        count = SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_audit WHERE id_evento = :p"))
                    .bind(QStringLiteral("p"), event)
                    .scalar()
                    .toInt();
    });
    return count;
}

// The Unix mode an unpacking tool gives the entry, from its external attributes.
int entryMode(const QString &archivePath, const QString &name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return -1;
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    int mode = -1;
    if (index >= 0 &&
        zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX)
        mode = int((attributes >> 16) & 07777);
    zip_discard(archive);
    return mode;
}

const QDateTime monday(QDate(2010, 3, 15), QTime(10, 30));

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void archiveIsNamedAfterTheDay_data();
    void archiveIsNamedAfterTheDay();
    void archiveHoldsDataStillInTheWal();
    void liveDatabaseIsOnlyRead();
    void secondBackupOfTheDayReplacesTheEntry();
    void nextDayMakesAnotherArchive();
    void failureLeavesTheArchiveAsItWas_data();
    void failureLeavesTheArchiveAsItWas();
    void archiveAndEntryAreOwnerOnly();
    void damagedDatabaseIsNotPacked();
    void secondFolderGetsTheSameBytes();
    void secondFolderFailureKeepsTheArchive_data();
    void secondFolderFailureKeepsTheArchive();
    void damagedArchiveIsCaughtAndTheDaysArchiveKept_data();
    void damagedArchiveIsCaughtAndTheDaysArchiveKept();
    void damagedServerDumpIsCaught();

private:
    QString archiveOf(QDate day) const { return backupArchivePath(m_folder->databaseFile(), day); }
    // The database held by the archive, extracted to a scratch file.
    QString extracted(const QString &archivePath);

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

void TestBackup::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->database().pinClock(monday);
    m_scratch = std::make_unique<QTemporaryDir>();
}

// The copy holds the passwords as the database does: nobody else may read the archive or,
// once unpacked, its entry.
void TestBackup::archiveAndEntryAreOwnerOnly()
{
    test::ScriptedInteraction ui;
    const QString archive = writeBackupArchive(m_dm->database(), ui);
    QCOMPARE(entryMode(archive, QStringLiteral("kelm.db")), 0600);
    QCOMPARE(QFile::permissions(archive) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A second backup of the day replaces the entry with the same protection.
    writeBackupArchive(m_dm->database(), ui);
    QCOMPARE(entryMode(archive, QStringLiteral("kelm.db")), 0600);
}

QString TestBackup::extracted(const QString &archivePath)
{
    static int serial = 0;
    const QString target = m_scratch->filePath(QStringLiteral("extracted-%1.db").arg(++serial));
    return extractEntry(archivePath, QStringLiteral("kelm.db"), target) ? target : QString();
}

void TestBackup::archiveIsNamedAfterTheDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    QTest::newRow("example") << QDate(2010, 3, 15) << QStringLiteral("KELM_BACKUP_2010-03-15.zip");
    QTest::newRow("padded day and month")
        << QDate(2011, 1, 5) << QStringLiteral("KELM_BACKUP_2011-01-05.zip");
}

void TestBackup::archiveIsNamedAfterTheDay()
{
    QFETCH(QDate, day);
    QFETCH(QString, name);
    QCOMPARE(backupArchivePath(QStringLiteral("/dados/database/kelm.db"), day),
             QStringLiteral("/dados/database/") + name);
}

void TestBackup::archiveHoldsDataStillInTheWal()
{
    m_dm->RegistraEvento(QStringLiteral("Antes do backup;"), QStringLiteral("maria"));

    // A copy of the main file alone would miss the row: it is only in the WAL so far.
    const QString mainOnly = m_scratch->filePath(QStringLiteral("main-only.db"));
    QVERIFY(QFile::copy(m_folder->databaseFile(), mainOnly));
    QCOMPARE(countEvents(mainOnly, QStringLiteral("Antes do backup;")), 0);

    RecordingInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui));
    // The success message, what was checked, and where the archive is.
    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{
                              {QStringLiteral("information"),
                               QStringLiteral("Backup bem sucedido !!!\r\rO arquivo foi salvo na pasta "
                                              "'database' do KELM.\r\rO arquivo foi conferido depois de "
                                              "gravado: o banco de dados dentro dele abre e passou na "
                                              "verificação de integridade.\r\rArquivo gravado:\r") +
                                   QDir::toNativeSeparators(archiveOf(monday.date()))}}));
    QCOMPARE(ui.writtenFiles, QList<QStringList>{QStringList{archiveOf(monday.date())}});
    QCOMPARE(ui.begun, 1);
    QCOMPARE(ui.ended, 1);
    QCOMPARE(ui.lastStep, 100);

    const QString archive = archiveOf(monday.date());
    QCOMPARE(entryNames(archive), QStringList{QStringLiteral("kelm.db")});
    const QString copy = extracted(archive);
    QVERIFY(!copy.isEmpty());
    QCOMPARE(countEvents(copy, QStringLiteral("Antes do backup;")), 1);
    // The copy is a complete database of this system.
    QVERIFY(Database::open(copy) != nullptr);
    // Only the archive is left beside the database: the snapshot was cleaned up.
    QCOMPARE(QDir(QFileInfo(m_folder->databaseFile()).absolutePath())
                 .entryList({QStringLiteral("*.zip"), QStringLiteral(".KELM*")},
                            QDir::Files | QDir::Dirs | QDir::Hidden),
             QStringList{QStringLiteral("KELM_BACKUP_2010-03-15.zip")});
}

void TestBackup::liveDatabaseIsOnlyRead()
{
    m_dm->RegistraEvento(QStringLiteral("Antes do backup;"), QStringLiteral("maria"));
    const QString live = m_folder->databaseFile();
    const QByteArray mainBefore = fileBytes(live);
    const QByteArray walBefore = fileBytes(live + QStringLiteral("-wal"));

    test::ScriptedInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui));

    QCOMPARE(fileBytes(live), mainBefore);
    QCOMPARE(fileBytes(live + QStringLiteral("-wal")), walBefore);
    // The connection stayed open and keeps working.
    m_dm->RegistraEvento(QStringLiteral("Depois do backup;"), QStringLiteral("maria"));
    QCOMPARE(SqlQuery(m_dm->connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_audit")).scalar().toInt(),
             2);
}

void TestBackup::secondBackupOfTheDayReplacesTheEntry()
{
    test::ScriptedInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui));
    m_dm->RegistraEvento(QStringLiteral("Entre os backups;"), QStringLiteral("maria"));
    m_dm->database().pinClock(monday.addSecs(7 * 3600));
    QVERIFY(backupDatabase(m_dm->database(), ui));

    const QString archive = archiveOf(monday.date());
    QCOMPARE(entryNames(archive), QStringList{QStringLiteral("kelm.db")});
    QCOMPARE(countEvents(extracted(archive), QStringLiteral("Entre os backups;")), 1);
    QCOMPARE(ui.messages.size(), 2);
}

void TestBackup::nextDayMakesAnotherArchive()
{
    test::ScriptedInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui));
    const QByteArray firstArchive = fileBytes(archiveOf(monday.date()));

    m_dm->RegistraEvento(QStringLiteral("Terça-feira;"), QStringLiteral("maria"));
    m_dm->database().pinClock(monday.addDays(1));
    QVERIFY(backupDatabase(m_dm->database(), ui));

    QCOMPARE(fileBytes(archiveOf(monday.date())), firstArchive);
    const QString second = archiveOf(monday.date().addDays(1));
    QCOMPARE(entryNames(second), QStringList{QStringLiteral("kelm.db")});
    QCOMPARE(countEvents(extracted(second), QStringLiteral("Terça-feira;")), 1);
    QCOMPARE(countEvents(extracted(archiveOf(monday.date())), QStringLiteral("Terça-feira;")), 0);
}

void TestBackup::failureLeavesTheArchiveAsItWas_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("archive name taken by a folder") << true << QByteArray();
    // A day's archive that is not a zip at all is set aside instead (tst_restoredata).
}

void TestBackup::failureLeavesTheArchiveAsItWas()
{
    QFETCH(bool, asFolder);
    QFETCH(QByteArray, content);
    const QString archive = archiveOf(monday.date());
    if (asFolder) {
        QVERIFY(QDir().mkpath(archive));
    } else {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    m_dm->RegistraEvento(QStringLiteral("Antes do backup;"), QStringLiteral("maria"));
    const QDir databaseFolder = QFileInfo(m_folder->databaseFile()).absoluteDir();
    const QStringList before =
        databaseFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    RecordingInteraction ui;
    QVERIFY(!backupDatabase(m_dm->database(), ui));

    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.first().kind, QStringLiteral("error"));
    const QString prefix =
        QStringLiteral("Ocorreu o seguinte erro: Não foi possível abrir o arquivo \"%1\" (")
            .arg(QDir::toNativeSeparators(archive));
    QVERIFY2(ui.messages.first().text.startsWith(prefix), qPrintable(ui.messages.first().text));
    QCOMPARE(ui.begun, 1);
    QCOMPARE(ui.ended, 1);

    if (asFolder)
        QVERIFY(QDir(archive).isEmpty());
    else
        QCOMPARE(fileBytes(archive), content);
    QCOMPARE(databaseFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// A damaged file would replace the day's good copy: the backup reads every page first and
// stops, leaving the archive as it was.
void TestBackup::damagedDatabaseIsNotPacked()
{
    for (int i = 0; i < 50; ++i)
        m_dm->RegistraEvento(QStringLiteral("evento %1;").arg(i), QStringLiteral("maria"));
    RecordingInteraction first;
    QVERIFY(backupDatabase(m_dm->database(), first));
    const QString archive = archiveOf(monday.date());
    const QByteArray goodCopy = fileBytes(archive);

    m_dm->database().close();
    test::damageAuditTable(m_folder->databaseFile());
    m_dm->database().reopen();
    RecordingInteraction ui;
    QVERIFY(!backupDatabase(m_dm->database(), ui));
    QCOMPARE(ui.texts(),
             QStringList{
                 QStringLiteral("Ocorreu o seguinte erro: O banco de dados \"%1\" está danificado. Restaure "
                                "a cópia de segurança mais recente (KELM_BACKUP_….zip, na pasta do "
                                "banco de dados). O backup não foi feito, para que as cópias anteriores "
                                "sejam mantidas.")
                     .arg(QDir::toNativeSeparators(m_folder->databaseFile()))});
    QCOMPARE(ui.begun, 1);
    QCOMPARE(ui.ended, 1);
    QCOMPARE(fileBytes(archive), goodCopy);
}

void TestBackup::secondFolderGetsTheSameBytes()
{
    QTemporaryDir usb;
    m_dm->RegistraEvento(QStringLiteral("Antes do backup;"), QStringLiteral("maria"));
    RecordingInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui, QString(), {}, usb.path()));

    const QString archive = archiveOf(monday.date());
    const QString copy = usb.filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip"));
    QCOMPARE(fileBytes(copy), fileBytes(archive));
    QCOMPARE(QDir(usb.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("KELM_BACKUP_2010-03-15.zip")});
    QCOMPARE(countEvents(extracted(copy), QStringLiteral("Antes do backup;")), 1);
    QCOMPARE(ui.writtenFiles, (QList<QStringList>{QStringList{archive, copy}}));
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(
        ui.messages.first().text.endsWith(
            QStringLiteral("verificação de integridade.\rA cópia na segunda pasta é idêntica a ele, byte a "
                           "byte.\r\rArquivos gravados:\r%1\r%2")
                .arg(QDir::toNativeSeparators(archive), QDir::toNativeSeparators(copy))),
        qPrintable(ui.messages.first().text));

    // The day's second backup replaces the copy too.
    m_dm->RegistraEvento(QStringLiteral("Entre os backups;"), QStringLiteral("maria"));
    QVERIFY(backupDatabase(m_dm->database(), ui, QString(), {}, usb.path()));
    QCOMPARE(fileBytes(copy), fileBytes(archive));
    QCOMPARE(countEvents(extracted(copy), QStringLiteral("Entre os backups;")), 1);
}

void TestBackup::secondFolderFailureKeepsTheArchive_data()
{
    QTest::addColumn<QString>("setup"); // what stands in the way of the copy
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder gone") << QStringLiteral("missing")
                                 << QStringLiteral(
                                        "A pasta \"<usb>\" não foi encontrada. Verifique se o disco "
                                        "ou a pasta da rede está disponível.");
    QTest::newRow("a file, not a folder")
        << QStringLiteral("file")
        << QStringLiteral(
               "A pasta \"<usb>\" não foi encontrada. Verifique se o disco ou a pasta da rede está "
               "disponível.");
    QTest::newRow("copy's name taken by a folder")
        << QStringLiteral("taken") << QStringLiteral("Não foi possível gravar na pasta \"<usb>\" (");
    QTest::newRow("no permission") << QStringLiteral("readonly")
                                   << QStringLiteral("Não foi possível gravar na pasta \"<usb>\" (");
}

// The archive in the database's folder is made and checked first; a second copy that cannot
// be written is reported as such, and the archive stays.
void TestBackup::secondFolderFailureKeepsTheArchive()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QTemporaryDir parent;
    const QString usb = parent.filePath(QStringLiteral("pendrive"));
    if (setup == QStringLiteral("file")) {
        QFile file(usb);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (setup == QStringLiteral("taken")) {
        QVERIFY(QDir().mkpath(QDir(usb).filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip"))));
    } else if (setup == QStringLiteral("readonly")) {
        QVERIFY(QDir().mkpath(usb));
        QVERIFY(QFile::setPermissions(usb, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(QDir(usb).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(usb,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this account writes into folders without write permission (root)");
        }
    }
    reason.replace(QStringLiteral("<usb>"), QDir::toNativeSeparators(usb));

    RecordingInteraction ui;
    QVERIFY(backupDatabase(m_dm->database(), ui, QString(), {}, usb));
    if (setup == QStringLiteral("readonly"))
        QFile::setPermissions(usb, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString archive = archiveOf(monday.date());
    QCOMPARE(entryNames(archive), QStringList{QStringLiteral("kelm.db")});
    QVERIFY(!extracted(archive).isEmpty());
    QCOMPARE(ui.writtenFiles, QList<QStringList>{QStringList{archive}});
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.at(1).kind, QStringLiteral("warning"));
    const QString text = ui.messages.at(1).text;
    const QString start = QStringLiteral("A cópia do backup na segunda pasta não foi feita: ") + reason;
    QVERIFY2(text.startsWith(start), qPrintable(text));
    QVERIFY2(
        text.endsWith(QStringLiteral("\r\rO backup na pasta 'database' do KELM foi feito e conferido: ") +
                      QDir::toNativeSeparators(archive)),
        qPrintable(text));
    // Nothing half-written is left where the copy was meant to go.
    if (setup == QStringLiteral("taken"))
        QCOMPARE(QDir(usb).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("KELM_BACKUP_2010-03-15.zip")});
}

void TestBackup::damagedArchiveIsCaughtAndTheDaysArchiveKept_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("detail");
    QTest::newRow("cut short") << QStringLiteral("truncate")
                               << QStringLiteral("não é um arquivo zip legível");
    QTest::newRow("entry is not a database")
        << QStringLiteral("garbage") << QStringLiteral("o banco de dados não abre");
    QTest::newRow("entry is empty") << QStringLiteral("empty")
                                    << QStringLiteral("o banco de dados está vazio.");
}

// The new archive is damaged between its writing and its check (as a failing disk would): the
// check refuses it, and the day's earlier archive stays as it was.
void TestBackup::damagedArchiveIsCaughtAndTheDaysArchiveKept()
{
    QFETCH(QString, damage);
    QFETCH(QString, detail);
    test::ScriptedInteraction first;
    QVERIFY(backupDatabase(m_dm->database(), first));
    const QString archive = archiveOf(monday.date());
    const QByteArray goodCopy = fileBytes(archive);

    m_dm->RegistraEvento(QStringLiteral("Entre os backups;"), QStringLiteral("maria"));
    const auto spoil = [&](const QString &staged) {
        if (damage == QStringLiteral("truncate")) {
            QFile file(staged);
            QVERIFY(file.resize(file.size() / 2));
            return;
        }
        QFile::remove(staged);
        int error = 0;
        zip_t *zip = zip_open(QFile::encodeName(staged).constData(), ZIP_CREATE, &error);
        QVERIFY(zip);
        static const QByteArray garbage("isto não é um banco de dados SQLite, só texto comum.");
        const QByteArray &content = damage == QStringLiteral("garbage") ? garbage : QByteArray();
        zip_source_t *source = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        QVERIFY(zip_file_add(zip, "kelm.db", source, 0) >= 0);
        QCOMPARE(zip_close(zip), 0);
    };
    test::ScriptedInteraction ui;
    QString failure;
    try {
        writeBackupArchive(m_dm->database(), ui, QString(), {}, spoil);
    } catch (const BackupError &error) {
        failure = error.message();
    }
    QVERIFY2(failure.startsWith(QStringLiteral("O backup gravado em \"%1\" não passou na conferência: %2")
                                    .arg(QDir::toNativeSeparators(archive), detail)),
             qPrintable(failure));
    QVERIFY2(failure.endsWith(QStringLiteral(" O arquivo anterior deste dia foi mantido.")),
             qPrintable(failure));
    QCOMPARE(fileBytes(archive), goodCopy);
    QCOMPARE(countEvents(extracted(archive), QStringLiteral("Entre os backups;")), 0);
    QCOMPARE(QDir(QFileInfo(m_folder->databaseFile()).absolutePath())
                 .entryList({QStringLiteral("*.zip"), QStringLiteral(".KELM*")},
                            QDir::Files | QDir::Dirs | QDir::Hidden),
             QStringList{QStringLiteral("KELM_BACKUP_2010-03-15.zip")});
}

// A server's archive holds pg_dump's file: the check asks pg_restore to read it.
void TestBackup::damagedServerDumpIsCaught()
{
    const QString archive = m_scratch->filePath(QStringLiteral("KELM_BACKUP_2010-03-15.zip"));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
    QVERIFY(zip);
    static const QByteArray cutShort("PGDMP\x01\x0e");
    zip_source_t *source = zip_source_buffer(zip, cutShort.constData(), zip_uint64_t(cutShort.size()), 0);
    QVERIFY(zip_file_add(zip, "kelm.dump", source, 0) >= 0);
    QCOMPARE(zip_close(zip), 0);

    QString failure;
    try {
        verifyBackupArchive(archive, QStringLiteral("kelm.dump"), m_scratch->path());
    } catch (const BackupError &e) {
        failure = e.message();
    }
    QVERIFY2(failure.startsWith(QStringLiteral("O backup gravado em \"%1\" não passou na conferência: O "
                                               "pg_restore não consegue ler a cópia do banco de dados: ")
                                    .arg(QDir::toNativeSeparators(archive))),
             qPrintable(failure));
    // The unpacked dump went with its temporary folder.
    QCOMPARE(QDir(m_scratch->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("KELM_BACKUP_2010-03-15.zip")});
}

void TestBackup::initTestCase()
{
    KELM_SKIP_ON_POSTGRES("the backup copies the SQLite file; a server database is backed up on the server");
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
