#include "backup/restore.h"

#include "backup/databasecopy.h"
#include "common/interaction.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlitefailure.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <zip.h>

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

struct ZipClose {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Unpacks the archive's database entry (named after the database file, or the only entry)
// to `target`.
void unpack(const QString &archive, const QString &entryName, const QString &target)
{
    int openError = 0;
    std::unique_ptr<zip_t, ZipClose> zip(
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &openError));
    if (!zip)
        throw CopyError(notABackup(archive));
    zip_int64_t index = zip_name_locate(zip.get(), entryName.toUtf8().constData(), 0);
    if (index < 0 && zip_get_num_entries(zip.get(), 0) == 1)
        index = 0;
    if (index < 0)
        throw CopyError(notABackup(archive));
    std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen_index(zip.get(), zip_uint64_t(index), 0));
    QFile out(target);
    if (!entry || !out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CopyError(notABackup(archive));
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, read) != read)
            throw CopyError(QStringLiteral("Não foi possível gravar \"%1\" (%2); nada foi alterado.")
                                .arg(native(target), out.errorString()));
    }
    if (read < 0)
        throw CopyError(notABackup(archive));
}

} // namespace

QString replacedDatabasePath(const QString &databaseFile, const QDateTime &moment)
{
    return databaseFile + QStringLiteral(".anterior-") + moment.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString restoreBackupArchive(Database &live, const QString &archive, const QDateTime &moment,
                             Interaction &progress)
{
    const QString liveFile = live.fileName();
    if (liveFile.isEmpty())
        throw CopyError(
            QStringLiteral("Esta versão restaura cópias de segurança somente num banco de dados em "
                           "arquivo."));
    const QFileInfo liveInfo(liveFile);
    if (!QFileInfo(archive).isFile())
        throw CopyError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(native(archive)));
    const QString kept = replacedDatabasePath(liveFile, moment);
    if (QFileInfo::exists(kept))
        throw CopyError(
            QStringLiteral("Já existe \"%1\"; tente novamente em alguns segundos.").arg(native(kept)));

    // Unpacked beside the database, owner-only, removed with the folder.
    QTemporaryDir work(liveInfo.absoluteDir().filePath(QStringLiteral(".KELM_RESTAURA-XXXXXX")));
    if (!work.isValid())
        throw CopyError(QStringLiteral("Não foi possível criar uma pasta temporária em \"%1\" (%2).")
                            .arg(native(liveInfo.absolutePath()), work.errorString()));
    const QString unpacked = work.filePath(liveInfo.fileName());
    unpack(archive, liveInfo.fileName(), unpacked);

    // The new file is complete and verified before anything touches the live one.
    const QString restored = liveFile + QStringLiteral(".restaurado");
    QFile::remove(restored);
    try {
        const std::unique_ptr<Database> backup = Database::open(unpacked);
        copyDatabaseToFile(backup->connection(), restored, progress);
    } catch (const CopyError &) {
        throw;
    } catch (const NotKelmDatabase &) {
        throw CopyError(notABackup(archive));
    } catch (const KelmError &error) {
        throw CopyError(error.message());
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
    // A backup of an older version gets the tables and columns this version reads.
    try {
        upgradeDatabase(live.connection());
    } catch (const KelmError &error) {
        throw CopyError(error.message());
    }
    return kept;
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
    const QString kept = replacedDatabasePath(dm.database().fileName(), moment);
    if (!ui.confirm(QStringLiteral("O banco de dados atual será substituído pela cópia de segurança \"%1\" e "
                                   "guardado como \"%2\". Confirma a restauração?")
                        .arg(native(archive), native(kept))))
        return false;
    try {
        restoreBackupArchive(dm.database(), archive, moment, ui);
    } catch (const CopyError &error) {
        ui.error(error.message());
        return false;
    }
    // The restored database tells who put it back and what it replaced.
    try {
        dm.RegistraEvento(
            QStringLiteral("RESTAURAÇÃO da cópia de segurança %1; banco anterior guardado em %2;")
                .arg(native(archive), native(kept)),
            dm.usuarioAtual());
    } catch (const KelmError &error) {
        ui.error(error.message());
    }
    ui.information(QStringLiteral("Cópia de segurança restaurada. O banco de dados anterior foi guardado em "
                                  "\"%1\".")
                       .arg(native(kept)));
    return true;
}

} // namespace kelm
