#pragma once

#include "db/databaselocation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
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

// A restore asked for: the backup, the moment it was asked (the database's clock; it names the
// kept database and dates the restore's event) and who asked (named in the event).
struct RestoreRequest {
    QString archive;
    QDateTime moment;
    QString user;
};

// What a restore did: where the replaced database was kept (empty: a server database that held
// no tables) and what the backup held besides the system's data, ignored (see restoreddata.h).
struct RestoreOutcome {
    QString kept;
    QStringList ignored;
};

// Puts the data of a backup archive (see backup.h) in place of the database `live` works on.
// Only data is restored: a database is built from the system's own statements and filled
// with the rows of the known tables and columns of the archive (restoreddata.h), brought up
// to date, and given the restore's event; only then is the live file closed, kept beside
// itself under replacedDatabasePath() and the new file put in its place, and `live` reopened
// on it. The archive's entry is checked (its declared size against its compressed size and
// the free space) before it is unpacked. Refused while another program has the database
// open. Any failure leaves the live database as it was, open. Throws CopyError.
// On a server: refused while the system has other connections to it; what it holds is kept
// as a dump (empty `kept` when it held no tables), then replaced in one transaction by the
// rebuilt database, from either kind of archive. A server's archive is refused for a database
// in a file. `live` need not have passed the opening checks: a damaged file or a server
// database without tables is restored too.
RestoreOutcome restoreBackupArchive(Database &live, const RestoreRequest &request, Interaction &progress);

// Removes the work folders (".KELM_RESTAURA-*") that restores ended by a kill left in `folder`.
void removeStaleRestoreFolders(const QString &folder);

// The whole command, for administrators: the question, the restore, its event in the
// history of the restored database, then the information or the error. True when restored.
bool restoreBackup(TdmPrincipal &dm, const QString &archive, Interaction &ui);

// After a restore: the information, with what the backup held that was ignored.
void reportRestored(const RestoreOutcome &outcome, Interaction &ui);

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
