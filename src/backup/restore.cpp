#include "backup/restore.h"

#include "backup/databasecopy.h"
#include "backup/fileconnection.h"
#include "backup/restoreddata.h"
#include "backup/serverdump.h"
#include "backup/writefailure.h"
#include "backup/zipsupport.h"
#include "common/interaction.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlitefailure.h"
#include "db/sqlquery.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <limits>
#include <memory>

namespace kelm
{

namespace
{

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString notABackup(const QString &archive)
{
    return QStringLiteral("O arquivo \"%1\" não é uma cópia de segurança do KELM; nada foi alterado.")
        .arg(native(archive));
}

// The database inside a backup archive: a SQLite file, or a server's pg_dump.
struct ArchivedDatabase {
    bool serverDump = false;
    QString path;
};

// No backup of this system compresses its database this much: a SQLite file that does is
// mostly empty pages, which VACUUM INTO never writes. Small entries pass at any ratio.
constexpr qint64 kLargestRatio = 100;
constexpr qint64 kRatioFreeSize = 32LL * 1024 * 1024;
// Room kept free on the disk besides what the restore writes.
constexpr qint64 kFreeMargin = 64LL * 1024 * 1024;

QString sizeText(qint64 bytes)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Unpacks the archive's database entry into `folder`: the entry named `fileEntry`, a server's
// "<name>.dump", a "*.db", or the only entry. The entry's declared size is checked against
// the free space (the unpacked copy and the database rebuilt from it) and against its
// compressed size before a byte is written, and no more than it declares is ever written.
ArchivedDatabase unpack(const QString &archive, const QString &fileEntry, const QString &folder)
{
    int openError = 0;
    ZipArchive zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &openError));
    if (!zip)
        throw CopyError(notABackup(archive));
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    zip_int64_t index = zip_name_locate(zip.get(), fileEntry.toUtf8().constData(), 0);
    for (const QString &suffix : {QStringLiteral(".dump"), QStringLiteral(".db")}) {
        for (zip_int64_t i = 0; index < 0 && i < entries; ++i) {
            if (QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), 0)).endsWith(suffix))
                index = i;
        }
    }
    if (index < 0 && entries == 1)
        index = 0;
    if (index < 0)
        throw CopyError(notABackup(archive));
    const QString name = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(index), 0));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        !(stat.valid & ZIP_STAT_COMP_SIZE) ||
        stat.size > zip_uint64_t(std::numeric_limits<qint64>::max() / 4))
        throw CopyError(notABackup(archive));
    const qint64 declared = qint64(stat.size);
    const qint64 compressed = std::max<qint64>(qint64(stat.comp_size), 1);
    if (declared > kRatioFreeSize && declared / compressed > kLargestRatio)
        throw CopyError(QStringLiteral("O arquivo \"%1\" diz conter %2 em %3 compactados, o que nenhuma "
                                       "cópia de segurança do KELM tem; nada foi alterado.")
                            .arg(native(archive), sizeText(declared), sizeText(compressed)));
    const qint64 available = QStorageInfo(folder).bytesAvailable();
    if (available >= 0 && 2 * declared + kFreeMargin > available)
        throw CopyError(QStringLiteral("Não há espaço livre suficiente em \"%1\" para restaurar \"%2\": são "
                                       "necessários %3 e há %4 livres. Libere espaço no disco e tente "
                                       "novamente; nada foi alterado.")
                            .arg(native(QFileInfo(folder).absolutePath()), native(archive),
                                 sizeText(2 * declared + kFreeMargin), sizeText(available)));
    // Never a path of the archive's choosing: the entry's own name only.
    ArchivedDatabase unpacked{name.endsWith(QStringLiteral(".dump")),
                              QDir(folder).filePath(name.endsWith(QStringLiteral(".dump"))
                                                        ? QStringLiteral("banco.dump")
                                                        : QStringLiteral("banco.db"))};
    ZipEntry entry(zip_fopen_index(zip.get(), zip_uint64_t(index), 0));
    QFile out(unpacked.path);
    if (!entry || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CopyError(notABackup(archive));
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        written += read;
        if (written > declared)
            throw CopyError(notABackup(archive));
        errno = 0;
        if (out.write(buffer.constData(), read) != read) {
            const int error = errno;
            throw CopyError(QStringLiteral("Não foi possível descompactar a cópia de segurança \"%1\" em "
                                           "\"%2\" (%3); nada foi alterado.")
                                .arg(native(archive), native(QFileInfo(folder).absolutePath()),
                                     writeFailureReason(error, out.errorString())));
        }
    }
    if (read < 0 || written != declared)
        throw CopyError(notABackup(archive));
    return unpacked;
}

bool serverHoldsTables(const QSqlDatabase &db)
{
    return SqlQuery(db, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()"))
               .scalar()
               .toInt() > 0;
}

// The database the restore puts in place, built at `target` from the rows of the unpacked backup.
QStringList rebuild(const ArchivedDatabase &unpacked, const QString &target, const QString &workFolder,
                    const QString &archive)
{
    return unpacked.serverDump ? rebuildFromServerDump(unpacked.path, target, workFolder, archive)
                               : rebuildFromArchivedFile(unpacked.path, target, archive);
}

QString keptText(const QString &kept)
{
    return kept.isEmpty() ? QStringLiteral("o banco de dados anterior não tinha tabelas")
                          : QStringLiteral("banco anterior guardado em %1").arg(native(kept));
}

// The restore's event goes into the rebuilt database before it takes the place of the live
// one: the restored database always tells who put it back, even after an interruption.
void recordRestore(const QString &rebuilt, const RestoreRequest &request, const QString &kept)
{
    try {
        TdmPrincipal staged(Database::open(rebuilt));
        staged.database().pinClock(request.moment);
        staged.RegistraEvento(QStringLiteral("RESTAURAÇÃO da cópia de segurança %1; %2;")
                                  .arg(native(request.archive), keptText(kept)),
                              request.user);
    } catch (const KelmError &error) {
        throw CopyError(error.message() + QStringLiteral(" Nada foi alterado."));
    }
}

// A server database: its content is first kept as a dump beside the archive, then replaced in
// one transaction by the rebuilt database.
RestoreOutcome restoreOnServer(Database &live, const RestoreRequest &request,
                               const ArchivedDatabase &unpacked, const QString &kept,
                               const QString &workFolder, Interaction &progress)
{
    const QSqlDatabase db = live.connection();
    try {
        const int others = otherServerConnections(db);
        if (others > 0)
            throw CopyError(QStringLiteral("O banco de dados está aberto no KELM em outros computadores (%1 "
                                           "conexão(ões)). Feche o KELM nos outros computadores e tente "
                                           "novamente; nada foi alterado.")
                                .arg(others));
        const QString rebuilt = QDir(workFolder).filePath(QStringLiteral("restaurado.db"));
        RestoreOutcome outcome;
        outcome.ignored = rebuild(unpacked, rebuilt, workFolder, request.archive);
        const bool holdsTables = serverHoldsTables(db);
        recordRestore(rebuilt, request, holdsTables ? kept : QString());
        if (holdsTables) {
            dumpServerDatabase(db, live.location(), kept);
            outcome.kept = kept;
        }
        try {
            FileConnection source(rebuilt);
            replaceServerDatabase(source.db(), db, progress);
        } catch (...) {
            if (!outcome.kept.isEmpty())
                QFile::remove(outcome.kept);
            throw;
        }
        return outcome;
    } catch (const CopyError &) {
        throw;
    } catch (const KelmError &error) {
        throw CopyError(error.message() + QStringLiteral(" Nada foi alterado."));
    }
}

// A folder of a restore that ended without removing it (the program was killed) is one no
// file of which changed for this long.
constexpr qint64 kStaleRestoreSeconds = 6 * 60 * 60;

} // namespace

void removeStaleRestoreFolders(const QString &folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral(".KELM_RESTAURA-*")},
                                                           QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &work : found) {
        QDateTime newest = work.lastModified();
        for (QDirIterator it(work.absoluteFilePath(), QDir::Files | QDir::Hidden); it.hasNext();) {
            const QDateTime changed = it.nextFileInfo().lastModified();
            newest = std::max(newest, changed);
        }
        if (newest.secsTo(now) > kStaleRestoreSeconds)
            QDir(work.absoluteFilePath()).removeRecursively();
    }
}

QString replacedDatabasePath(const QString &databaseFile, const QDateTime &moment)
{
    return databaseFile + QStringLiteral(".anterior-") + moment.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString replacedDatabasePath(const Database &live, const QString &archive, const QDateTime &moment)
{
    if (!live.isServer())
        return replacedDatabasePath(live.fileName(), moment);
    return QFileInfo(archive).absoluteDir().filePath(
        QStringLiteral("%1.anterior-%2.dump")
            .arg(live.location().name, moment.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

RestoreOutcome restoreBackupArchive(Database &live, const RestoreRequest &request, Interaction &progress)
{
    const QString &archive = request.archive;
    if (!QFileInfo(archive).isFile())
        throw CopyError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(native(archive)));
    const QString kept = replacedDatabasePath(live, archive, request.moment);
    if (QFileInfo::exists(kept))
        throw CopyError(
            QStringLiteral("Já existe \"%1\"; tente novamente em alguns segundos.").arg(native(kept)));
    // Unpacked beside the database (a server's: beside the archive), owner-only, removed with the folder.
    const QString near =
        live.isServer() ? QFileInfo(archive).absolutePath() : QFileInfo(live.fileName()).absolutePath();
    removeStaleRestoreFolders(near);
    QTemporaryDir work(QDir(near).filePath(QStringLiteral(".KELM_RESTAURA-XXXXXX")));
    if (!work.isValid())
        throw CopyError(QStringLiteral("Não foi possível criar uma pasta temporária em \"%1\" (%2).")
                            .arg(native(near), work.errorString()));
    const ArchivedDatabase archived =
        unpack(archive, live.isServer() ? QStringLiteral("kelm.db") : QFileInfo(live.fileName()).fileName(),
               work.path());
    if (live.isServer())
        return restoreOnServer(live, request, archived, kept, work.path(), progress);
    if (archived.serverDump)
        throw CopyError(
            QStringLiteral("\"%1\" é uma cópia de segurança de um banco de dados num servidor "
                           "PostgreSQL; ela só pode ser restaurada num banco de dados em servidor. "
                           "Nada foi alterado.")
                .arg(native(archive)));
    const QString liveFile = live.fileName();

    // The new file is complete, with the restore's event, before anything touches the live one.
    const QString restored = liveFile + QStringLiteral(".restaurado");
    RestoreOutcome outcome;
    outcome.ignored = rebuildFromArchivedFile(archived.path, restored, archive);
    QFile::remove(archived.path);
    try {
        recordRestore(restored, request, kept);
    } catch (...) {
        QFile::remove(restored);
        QFile::remove(restored + QStringLiteral("-wal"));
        QFile::remove(restored + QStringLiteral("-shm"));
        throw;
    }

    // Everything committed goes into the main file, so the kept copy is whole on its own.
    try {
        execSql(live.connection(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const KelmError &) {
        // Another program holds the file: said below.
    }
    live.close();
    const QString holder = openerOf(liveFile);
    if (!holder.isEmpty()) {
        QFile::remove(restored);
        live.reopen();
        throw CopyError(
            QStringLiteral("O banco de dados está aberto em outro programa (%1). Feche o KELM nos "
                           "outros computadores e tente novamente; nada foi alterado.")
                .arg(holder));
    }
    // With no connection left, the WAL index is only a cache and the empty WAL holds nothing.
    QFile::remove(liveFile + QStringLiteral("-shm"));
    if (QFileInfo(liveFile + QStringLiteral("-wal")).size() == 0)
        QFile::remove(liveFile + QStringLiteral("-wal"));
    else
        QFile::rename(liveFile + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));

    if (!QFile::rename(liveFile, kept)) {
        QFile::remove(restored);
        live.reopen();
        throw CopyError(
            QStringLiteral("Não foi possível renomear \"%1\"; nada foi alterado.").arg(native(liveFile)));
    }
    if (!QFile::rename(restored, liveFile)) {
        QFile::rename(kept, liveFile);
        QFile::remove(restored);
        live.reopen();
        throw CopyError(
            QStringLiteral("Não foi possível colocar a cópia restaurada em \"%1\"; nada foi alterado.")
                .arg(native(liveFile)));
    }
    live.reopen();
    outcome.kept = kept;
    return outcome;
}

void reportRestored(const RestoreOutcome &outcome, Interaction &ui)
{
    QString text =
        outcome.kept.isEmpty()
            ? QStringLiteral("Cópia de segurança restaurada.")
            : QStringLiteral("Cópia de segurança restaurada. O banco de dados anterior foi guardado em "
                             "\"%1\".")
                  .arg(native(outcome.kept));
    const QString ignored = ignoredObjectsText(outcome.ignored);
    if (!ignored.isEmpty())
        text += QStringLiteral("\r\r") + ignored;
    ui.information(text);
}

bool restoreBackup(TdmPrincipal &dm, const QString &archive, Interaction &ui)
{
    if (!checkAccess(dm.nivelAcessoAtual(), GuardedOperation::RestaurarBackup, ui))
        return false;
    QDateTime moment;
    try {
        moment = dm.AgoraBanco();
    } catch (const KelmError &error) {
        ui.error(error.message());
        return false;
    }
    const QString kept = replacedDatabasePath(dm.database(), archive, moment);
    if (!ui.confirm(QStringLiteral("O banco de dados atual será substituído pela cópia de segurança \"%1\" e "
                                   "guardado como \"%2\". Confirma a restauração?")
                        .arg(native(archive), native(kept))))
        return false;
    RestoreOutcome outcome;
    try {
        outcome = restoreBackupArchive(dm.database(), {archive, moment, dm.usuarioAtual()}, ui);
    } catch (const CopyError &error) {
        ui.error(error.message());
        return false;
    }
    reportRestored(outcome, ui);
    return true;
}

std::unique_ptr<Database> openArchivedDatabase(const QString &archive, const QString &folder)
{
    if (!QFileInfo(archive).isFile())
        throw CopyError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(native(archive)));
    const ArchivedDatabase archived = unpack(archive, QStringLiteral("kelm.db"), folder);
    if (archived.serverDump)
        return nullptr;
    // Its users only, in a database of the system's own making: nothing of the backup runs.
    const QString rebuilt = QDir(folder).filePath(QStringLiteral("usuarios.db"));
    rebuildFromArchivedFile(archived.path, rebuilt, archive);
    try {
        return Database::open(rebuilt);
    } catch (const KelmError &error) {
        throw CopyError(error.message());
    }
}

bool restoreInPlaceOfUnopenable(const DatabaseLocation &location, const QString &archive, const QString &user,
                                Interaction &ui)
{
    try {
        std::unique_ptr<Database> live = Database::connectOnly(location);
        // The database's clock cannot be asked: this computer's.
        const QDateTime moment = QDateTime::currentDateTime();
        const QString kept = replacedDatabasePath(*live, archive, moment);
        if (!ui.confirm(
                QStringLiteral("O banco de dados atual, que não pode ser aberto, será substituído pela "
                               "cópia de segurança \"%1\" e guardado como \"%2\". Confirma a restauração?")
                    .arg(native(archive), native(kept))))
            return false;
        const RestoreOutcome outcome = restoreBackupArchive(*live, {archive, moment, user}, ui);
        reportRestored(outcome, ui);
        return true;
    } catch (const KelmError &error) {
        ui.error(error.message());
    }
    return false;
}

} // namespace kelm
