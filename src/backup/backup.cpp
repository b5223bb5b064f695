#include "backup/backup.h"

#include "backup/backupcheck.h"
#include "backup/serverdump.h"
#include "backup/zipsupport.h"
#include "common/interaction.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/integrity.h"
#include "db/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>

namespace kelm
{

namespace
{

// Closes the progress display on every way out.
class ProgressScope
{
public:
    ProgressScope(Interaction &ui, const QString &text)
        : m_ui(ui)
    {
        m_ui.progressBegin(text, 100);
    }
    ~ProgressScope() { m_ui.progressEnd(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    Interaction &m_ui;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void reportProgress(zip_t *, double done, void *state)
{
    static_cast<Interaction *>(state)->progressStep(qRound(done * 100));
}

// A consistent copy through the open connection: it sees every committed transaction,
// including those still in the WAL, and never writes the live file.
void takeSnapshot(Database &db, const QString &target)
{
    try {
        SqlQuery(db.connection(), QStringLiteral("VACUUM INTO :pArquivo"))
            .bind(QStringLiteral("pArquivo"), target)
            .exec();
    } catch (const DbError &error) {
        throw BackupError(QStringLiteral("Não foi possível copiar o banco de dados \"%1\" (%2)")
                              .arg(native(db.fileName()), error.message()));
    }
}

// Packs into `archivePath` (the staged copy of the day's archive); messages name `shownPath`,
// the archive the person knows.
void packSnapshot(const QString &snapshot, const QString &archivePath, const QString &entryName,
                  Interaction &progress, const QString &shownPath)
{
    int openError = 0;
    ZipArchive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &openError));
    if (!archive)
        throw BackupError(QStringLiteral("Não foi possível abrir o arquivo \"%1\" (%2)")
                              .arg(native(shownPath), zipOpenError(openError)));

    const QByteArray name = entryName.toUtf8();
    const zip_int64_t existing = zip_name_locate(archive.get(), name.constData(), 0);
    if (existing >= 0 && zip_delete(archive.get(), static_cast<zip_uint64_t>(existing)) != 0)
        throw BackupError(QStringLiteral("Não foi possível substituir \"%1\" no arquivo \"%2\" (%3)")
                              .arg(entryName, native(shownPath), zipError(archive.get())));

    zip_source_t *source = zip_source_file(archive.get(), QFile::encodeName(snapshot).constData(), 0, 0);
    const zip_int64_t added =
        source ? zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (added < 0) {
        if (source)
            zip_source_free(source);
        throw BackupError(QStringLiteral("Não foi possível incluir \"%1\" no arquivo \"%2\" (%3)")
                              .arg(entryName, native(shownPath), zipError(archive.get())));
    }
    // Unpacked, the copy is a regular file for its owner only, like the database.
    constexpr zip_uint32_t ownerOnlyFile = 0100600;
    if (zip_file_set_external_attributes(archive.get(), zip_uint64_t(added), 0, ZIP_OPSYS_UNIX,
                                         ownerOnlyFile << 16) != 0)
        throw BackupError(QStringLiteral("Não foi possível incluir \"%1\" no arquivo \"%2\" (%3)")
                              .arg(entryName, native(shownPath), zipError(archive.get())));

    zip_register_progress_callback_with_state(archive.get(), 0.01, reportProgress, nullptr, &progress);
    // libzip writes a temporary file next to the archive and renames it only when complete.
    if (zip_close(archive.get()) != 0)
        throw BackupError(QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2)")
                              .arg(native(shownPath), zipError(archive.get())));
    archive.release();
}

// True when the day's archive is not a zip archive libzip can read (cut short, overwritten):
// a backup then starts a new archive instead of failing every time.
bool archiveIsDamaged(const QString &archivePath)
{
    int openError = 0;
    ZipArchive archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    return !archive && (openError == ZIP_ER_NOZIP || openError == ZIP_ER_INCONS || openError == ZIP_ER_CRC);
}

// The name the damaged archive is kept under, beside it: "<archive>.danificado", then "-2", ...
QString setAsidePath(const QString &archivePath)
{
    QString path = archivePath + QStringLiteral(".danificado");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = archivePath + QStringLiteral(".danificado-%1").arg(n);
    return path;
}

} // namespace

QString backupFailedMessage(const QString &detail)
{
    return QStringLiteral("Ocorreu o seguinte erro: ") + detail;
}

QString backupArchivePath(const QString &databaseFile, QDate day)
{
    return QFileInfo(databaseFile)
        .absoluteDir()
        .filePath(QStringLiteral("KELM_BACKUP_%1.zip").arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
}

QString writeBackupArchive(Database &db, Interaction &progress, const QString &serverArchiveFolder,
                           const SessionAudit &audit, const std::function<void(const QString &)> &beforeCheck,
                           QString *damagedSetAside)
{
    QDate today;
    try {
        today = db.now().date();
    } catch (const DbError &error) {
        throw BackupError(error.message());
    }
    const bool server = db.isServer();
    const QString folder = server ? serverArchiveFolder : QFileInfo(db.fileName()).absolutePath();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw BackupError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(native(folder)));
    // A server's database goes in as pg_dump's custom format, named after the database.
    const QString entryName =
        server ? db.location().name + QStringLiteral(".dump") : QFileInfo(db.fileName()).fileName();
    const QString archivePath = backupArchivePath(QDir(folder).filePath(entryName), today);
    ProgressScope scope(progress, kBackupProgressText);
    const QFileInfo existing(archivePath);
    if (existing.exists() && !existing.isFile())
        throw BackupError(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\" (o nome pertence a uma pasta)")
                .arg(native(archivePath)));

    // The snapshot stays beside the archive, owner-only, and is removed with the folder.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".KELM_BACKUP-XXXXXX")));
    if (!work.isValid())
        throw BackupError(QStringLiteral("Não foi possível criar uma pasta temporária em \"%1\" (%2)")
                              .arg(native(folder), work.errorString()));
    const QString snapshot = work.filePath(entryName);
    if (server) {
        try {
            dumpServerDatabase(db.connection(), db.location(), snapshot);
        } catch (const KelmError &error) {
            throw BackupError(error.message());
        }
    } else {
        // A damaged file is not packed: the day's archive may hold the last good copy.
        try {
            verifyDatabaseIntegrity(db.connection(), db.fileName());
        } catch (const DbError &error) {
            throw BackupError(error.message() + QStringLiteral(" O backup não foi feito, para que as cópias "
                                                               "anteriores sejam mantidas."));
        }
        takeSnapshot(db, snapshot);
    }
    // The new archive is made and checked beside the day's archive, which it replaces only
    // once it has passed: a copy that cannot be read never takes the place of one that can.
    const QString staged = work.filePath(QFileInfo(archivePath).fileName());
    const bool damaged = existing.exists() && archiveIsDamaged(archivePath);
    if (existing.exists() && !damaged && !QFile::copy(archivePath, staged))
        throw BackupError(QStringLiteral("Não foi possível abrir o arquivo \"%1\" (não pode ser lido)")
                              .arg(native(archivePath)));
    packSnapshot(snapshot, staged, entryName, progress, archivePath);
    QFile::remove(snapshot);
    if (beforeCheck)
        beforeCheck(staged);
    try {
        verifyBackupArchive(staged, entryName, work.path(), archivePath);
    } catch (const BackupError &error) {
        throw BackupError(error.message() +
                          (existing.exists() ? QStringLiteral(" O arquivo anterior deste dia foi mantido.")
                                             : QStringLiteral(" O arquivo foi descartado.")));
    }
    // The damaged archive is kept aside, never deleted: it may still hold something for a specialist.
    if (damaged) {
        const QString aside = setAsidePath(archivePath);
        if (!QFile::rename(archivePath, aside))
            throw BackupError(QStringLiteral("O arquivo \"%1\" está danificado e não pôde ser renomeado para "
                                             "\"%2\"; o backup não foi feito.")
                                  .arg(native(archivePath), native(aside)));
        if (damagedSetAside)
            *damagedSetAside = aside;
    }

    // The copy holds the users' passwords in a reversible form, like the database itself.
    QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::error_code renamed;
    std::filesystem::rename(QFile::encodeName(staged).toStdString(),
                            QFile::encodeName(archivePath).toStdString(), renamed);
    if (renamed)
        throw BackupError(QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2)")
                              .arg(native(archivePath), QString::fromLocal8Bit(renamed.message())));
    try {
        audit.record(QStringLiteral("BACKUP do banco de dados: %1 ;").arg(eventoArquivo(archivePath)));
    } catch (const DbError &error) {
        throw BackupError(QStringLiteral("O backup foi gravado em \"%1\", mas não pôde ser registrado no "
                                         "histórico de operações (%2)")
                              .arg(native(archivePath), error.message()));
    }
    return archivePath;
}

BackupCopies makeBackup(Database &db, Interaction &progress, const BackupPlaces &places,
                        const SessionAudit &audit, const std::function<void(const QString &)> &beforeCheck)
{
    BackupCopies copies;
    copies.archive = writeBackupArchive(db, progress, places.serverArchiveFolder, audit, beforeCheck,
                                        &copies.damagedSetAside);
    copies.serverDump = db.isServer();
    if (places.secondFolder.trimmed().isEmpty())
        return copies;
    try {
        copies.secondCopy = copyBackupArchive(copies.archive, places.secondFolder.trimmed(), audit);
    } catch (const BackupError &error) {
        copies.secondCopyFailure = error.message();
    }
    return copies;
}

QString backupSucceededText(const BackupCopies &copies)
{
    QString text = kBackupSucceededMessage + QStringLiteral("\r\r");
    text += copies.serverDump
                ? QStringLiteral("O arquivo foi conferido depois de gravado: a cópia do banco de "
                                 "dados dentro dele é lida pelo pg_restore.")
                : QStringLiteral("O arquivo foi conferido depois de gravado: o banco de dados "
                                 "dentro dele abre e passou na verificação de integridade.");
    if (!copies.secondCopy.isEmpty())
        text += QStringLiteral("\rA cópia na segunda pasta é idêntica a ele, byte a byte.");
    if (!copies.damagedSetAside.isEmpty())
        text += QStringLiteral("\r\rO arquivo deste dia que já existia estava danificado; ele foi guardado "
                               "como \"%1\" e o backup foi gravado num arquivo novo.")
                    .arg(native(copies.damagedSetAside));
    return text;
}

QString backupSecondCopyFailedMessage(const BackupCopies &copies)
{
    return QStringLiteral("A cópia do backup na segunda pasta não foi feita: %1\r\rO backup na pasta "
                          "'database' do KELM foi feito e conferido: %2")
        .arg(copies.secondCopyFailure, native(copies.archive));
}

void reportBackup(const BackupCopies &copies, Interaction &ui)
{
    QStringList written{copies.archive};
    if (!copies.secondCopy.isEmpty())
        written.append(copies.secondCopy);
    ui.filesWritten(backupSucceededText(copies), written);
    if (!copies.secondCopyFailure.isEmpty())
        ui.warning(backupSecondCopyFailedMessage(copies));
}

bool backupDatabase(Database &db, Interaction &ui, const QString &serverArchiveFolder,
                    const SessionAudit &audit, const QString &secondFolder)
{
    BackupCopies copies;
    try {
        copies = makeBackup(db, ui, BackupPlaces{serverArchiveFolder, secondFolder}, audit);
    } catch (const BackupError &error) {
        ui.error(backupFailedMessage(error.message()));
        return false;
    }
    reportBackup(copies, ui);
    return true;
}

} // namespace kelm
