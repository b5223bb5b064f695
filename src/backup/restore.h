#pragma once

#include <QDateTime>
#include <QString>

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

// Puts the database of a backup archive (see backup.h) in place of the one `live` works on.
// The archive's database is checked to be this system's, copied whole into a new file and
// verified table by table (copyDatabaseToFile); only then is the live file closed, kept
// beside itself under replacedDatabasePath() and the new file put in its place, and `live`
// reopened on it. Refused while another program has the database open. Any failure leaves
// the live database as it was, open. Returns the kept file's path; throws CopyError.
QString restoreBackupArchive(Database &live, const QString &archive, const QDateTime &moment,
                             Interaction &progress);

// The whole command, for administrators: the question, the restore, its event in the
// history of the restored database, then the information or the error. True when restored.
bool restoreBackup(TdmPrincipal &dm, const QString &archive, Interaction &ui);

} // namespace kelm
