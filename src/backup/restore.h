#pragma once

#include "db/databaselocation.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace kelm
{

class Database;
class Interaction;
class TdmPrincipal;

inline const QString kRestoreCaption = QStringLiteral("Restaurar cópia de segurança");
inline const QString kRestoreFilter =
    QStringLiteral("Cópias de segurança do KELM (KELM_BACKUP_*.zip);;Todos (*)");

// Where a restore keeps the database it replaced: beside it, "<file>.anterior-yyyyMMdd-HHmmss".
QString replacedDatabasePath(const QString &databaseFile, const QDateTime &moment);
// The same for either engine: a server database's content is kept as a pg_dump (custom format)
// beside the archive being restored, "<name>.anterior-yyyyMMdd-HHmmss.dump".
QString replacedDatabasePath(const Database &live, const QString &archive, const QDateTime &moment);

// Puts the database of a backup archive (see backup.h) in place of the one `live` works on.
// The archive's database is checked to be this system's, copied whole into a new file and
// verified table by table (copyDatabaseToFile); only then is the live file closed, kept
// beside itself under replacedDatabasePath() and the new file put in its place, and `live`
// reopened on it. Refused while another program has the database open. Any failure leaves
// the live database as it was, open. Returns the kept file's path; throws CopyError.
// On a server: refused while the system has other connections to it; what it holds is kept
// as a dump (the path returned; empty when it held no tables), then replaced in one
// transaction: by pg_restore from a server's archive, by the verified copy from a file's. A
// server's archive is refused for a database in a file. `live` need not have passed the
// opening checks: a damaged file or a server database without tables is restored too.
QString restoreBackupArchive(Database &live, const QString &archive, const QDateTime &moment,
                             Interaction &progress);

// The whole command, for administrators: the question, the restore, its event in the
// history of the restored database, then the information or the error. True when restored.
bool restoreBackup(TdmPrincipal &dm, const QString &archive, Interaction &ui);

// After a restore: its event in the restored database, in the name of `user`, and the information.
void reportRestored(TdmPrincipal &restored, const QString &archive, const QString &kept, const QString &user,
                    Interaction &ui);

// The restore of a database that cannot be opened (a damaged file, a server database without
// this system's tables), once `user` was found to be an administrator of the backup (or, for a
// server's archive, holds the server's log-in): the question, the restore, its event and the
// information or the error. True when restored.
bool restoreInPlaceOfUnopenable(const DatabaseLocation &location, const QString &archive, const QString &user,
                                Interaction &ui);

// The database of a SQLite backup archive, unpacked into `folder` and brought to this version's
// shape: whom to ask for an administrator's log-in when the current database cannot be opened.
// Null for a server's archive. Throws CopyError.
std::unique_ptr<Database> openArchivedDatabase(const QString &archive, const QString &folder);

} // namespace kelm
