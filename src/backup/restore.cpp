#include "backup/restore.h"

#include "backup/databasecopy.h"
#include "backup/serverdump.h"
#include "backup/zipsupport.h"
#include "common/interaction.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/sqlitefailure.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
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

// Unpacks the archive's database entry into `folder`: the entry named `fileEntry`, a server's
// "<name>.dump", a "*.db", or the only entry.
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
    // Never a path of the archive's choosing: the entry's own name only.
    ArchivedDatabase unpacked{name.endsWith(QStringLiteral(".dump")),
                              QDir(folder).filePath(name.endsWith(QStringLiteral(".dump"))
                                                        ? QStringLiteral("banco.dump")
                                                        : QStringLiteral("banco.db"))};
    ZipEntry entry(zip_fopen_index(zip.get(), zip_uint64_t(index), 0));
    QFile out(unpacked.path);
    if (!entry || !out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CopyError(notABackup(archive));
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, read) != read)
            throw CopyError(QStringLiteral("Não foi possível gravar \"%1\" (%2); nada foi alterado.")
                                .arg(native(unpacked.path), out.errorString()));
    }
    if (read < 0)
        throw CopyError(notABackup(archive));
    return unpacked;
}

// The table names a custom-format dump holds, as pg_restore lists them.
QSet<QString> dumpedTables(const QString &dump)
{
    QProcess list;
    const QString tool = QFileInfo::exists(QStringLiteral("/usr/bin/pg_restore"))
                             ? QStringLiteral("/usr/bin/pg_restore")
                             : QStringLiteral("pg_restore");
    list.start(tool, {QStringLiteral("--list"), dump});
    list.waitForFinished(-1);
    QSet<QString> tables;
    if (list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return tables;
    // "215; 1259 16390 TABLE public tbl_folha kelm"
    static const QRegularExpression table(
        QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE\\s+\\S+\\s+(\\S+)\\s"),
        QRegularExpression::MultilineOption);
    for (auto it = table.globalMatch(QString::fromUtf8(list.readAllStandardOutput())); it.hasNext();)
        tables.insert(it.next().captured(1).toLower());
    return tables;
}

bool serverHoldsTables(const QSqlDatabase &db)
{
    return SqlQuery(db, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()"))
               .scalar()
               .toInt() > 0;
}

// A server database: its content is first kept as a dump beside the archive, then replaced in
// one transaction (by pg_restore from a server's backup, by the copy from a file's).
QString restoreOnServer(Database &live, const QString &archive, const ArchivedDatabase &unpacked,
                        const QString &kept, Interaction &progress)
{
    const QSqlDatabase db = live.connection();
    try {
        const int others = otherServerConnections(db);
        if (others > 0)
            throw CopyError(QStringLiteral("O banco de dados está aberto no KELM em outros computadores (%1 "
                                           "conexão(ões)). Feche o KELM nos outros computadores e tente "
                                           "novamente; nada foi alterado.")
                                .arg(others));
        std::unique_ptr<Database> backup;
        if (unpacked.serverDump) {
            const QSet<QString> tables = dumpedTables(unpacked.path);
            for (const QString &name : baseTableNames()) {
                if (!tables.contains(name.toLower()))
                    throw CopyError(notABackup(archive));
            }
        } else {
            try {
                backup = Database::open(unpacked.path);
                // The unpacked copy, not the archive: brought to this version's shape for the copy.
                upgradeDatabase(backup->connection());
            } catch (const NotKelmDatabase &) {
                throw CopyError(notABackup(archive));
            }
        }
        QString keptPath;
        if (serverHoldsTables(db)) {
            dumpServerDatabase(db, live.location(), kept);
            keptPath = kept;
        }
        try {
            if (unpacked.serverDump) {
                restoreServerDump(live.location(), unpacked.path);
                upgradeDatabase(db);
            } else {
                replaceServerDatabase(backup->connection(), db, progress);
            }
        } catch (...) {
            if (!keptPath.isEmpty())
                QFile::remove(keptPath);
            throw;
        }
        return keptPath;
    } catch (const CopyError &) {
        throw;
    } catch (const KelmError &error) {
        throw CopyError(error.message() + QStringLiteral(" Nada foi alterado."));
    }
}

} // namespace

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

QString restoreBackupArchive(Database &live, const QString &archive, const QDateTime &moment,
                             Interaction &progress)
{
    if (!QFileInfo(archive).isFile())
        throw CopyError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(native(archive)));
    const QString kept = replacedDatabasePath(live, archive, moment);
    if (QFileInfo::exists(kept))
        throw CopyError(
            QStringLiteral("Já existe \"%1\"; tente novamente em alguns segundos.").arg(native(kept)));
    // Unpacked beside the database (a server's: beside the archive), owner-only, removed with the folder.
    const QString near =
        live.isServer() ? QFileInfo(archive).absolutePath() : QFileInfo(live.fileName()).absolutePath();
    QTemporaryDir work(QDir(near).filePath(QStringLiteral(".KELM_RESTAURA-XXXXXX")));
    if (!work.isValid())
        throw CopyError(QStringLiteral("Não foi possível criar uma pasta temporária em \"%1\" (%2).")
                            .arg(native(near), work.errorString()));
    const ArchivedDatabase archived =
        unpack(archive, live.isServer() ? QStringLiteral("kelm.db") : QFileInfo(live.fileName()).fileName(),
               work.path());
    if (live.isServer())
        return restoreOnServer(live, archive, archived, kept, progress);
    if (archived.serverDump)
        throw CopyError(
            QStringLiteral("\"%1\" é uma cópia de segurança de um banco de dados num servidor "
                           "PostgreSQL; ela só pode ser restaurada num banco de dados em servidor. "
                           "Nada foi alterado.")
                .arg(native(archive)));
    const QString liveFile = live.fileName();
    const QString unpacked = archived.path;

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

void reportRestored(TdmPrincipal &restored, const QString &archive, const QString &kept, const QString &user,
                    Interaction &ui)
{
    const QString keptText = kept.isEmpty()
                                 ? QStringLiteral("o banco de dados anterior não tinha tabelas")
                                 : QStringLiteral("banco anterior guardado em %1").arg(native(kept));
    // The restored database tells who put it back and what it replaced.
    try {
        restored.RegistraEvento(
            QStringLiteral("RESTAURAÇÃO da cópia de segurança %1; %2;").arg(native(archive), keptText), user);
    } catch (const KelmError &error) {
        ui.error(error.message());
    }
    ui.information(
        kept.isEmpty()
            ? QStringLiteral("Cópia de segurança restaurada.")
            : QStringLiteral("Cópia de segurança restaurada. O banco de dados anterior foi guardado em "
                             "\"%1\".")
                  .arg(native(kept)));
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
    QString keptAt;
    try {
        keptAt = restoreBackupArchive(dm.database(), archive, moment, ui);
    } catch (const CopyError &error) {
        ui.error(error.message());
        return false;
    }
    reportRestored(dm, archive, keptAt, dm.usuarioAtual(), ui);
    return true;
}

std::unique_ptr<Database> openArchivedDatabase(const QString &archive, const QString &folder)
{
    if (!QFileInfo(archive).isFile())
        throw CopyError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(native(archive)));
    const ArchivedDatabase archived = unpack(archive, QStringLiteral("kelm.db"), folder);
    if (archived.serverDump)
        return nullptr;
    try {
        std::unique_ptr<Database> database = Database::open(archived.path);
        upgradeDatabase(database->connection());
        return database;
    } catch (const NotKelmDatabase &) {
        throw CopyError(notABackup(archive));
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
        const QString keptAt = restoreBackupArchive(*live, archive, moment, ui);
        live.reset();
        TdmPrincipal restored(Database::open(location));
        reportRestored(restored, archive, keptAt, user, ui);
        return true;
    } catch (const KelmError &error) {
        ui.error(error.message());
    }
    return false;
}

} // namespace kelm
