#pragma once

#include "common/kelmerror.h"
#include "session/sessionaudit.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace kelm
{

class Database;
class Interaction;

// Refusal shown by the main window while another window is open.
inline const QString kBackupNeedsClosedWindowsMessage =
    QStringLiteral("Feche todos os formulários antes de efetuar backup.");
inline const QString kBackupSucceededMessage =
    QStringLiteral("Backup bem sucedido !!!\r\rO arquivo foi salvo na pasta 'database' do KELM.");
// Caption and text of the progress window.
inline const QString kBackupProgressCaption = QStringLiteral("Compactando");
inline const QString kBackupProgressText = QStringLiteral("Aguarde enquanto o backup é realizado.");

// "Ocorreu o seguinte erro: " + the failure's own text.
QString backupFailedMessage(const QString &detail);

// A backup that could not be written; the day's archive was left as it was.
class BackupError : public KelmError
{
public:
    using KelmError::KelmError;
};

// "<folder of the database>/KELM_BACKUP_yyyy-MM-dd.zip".
QString backupArchivePath(const QString &databaseFile, QDate day);

// Writes the archive of the database clock's day: one entry named after the database file,
// replacing that entry when the archive already exists. The copy is a consistent snapshot
// taken through the open connection (committed data still in the WAL included); the live
// file is only read and the connection stays open. Progress goes to `progress`. Returns the
// archive's path; throws BackupError.
// A database on a server goes in as "<name>.dump", pg_dump's custom format (one consistent
// snapshot too), into an archive in `serverArchiveFolder` (the data folder's "database").
// The new archive is built beside the day's archive and checked (verifyBackupArchive) before
// it takes its place: one that fails leaves the day's archive as it was. `beforeCheck` is
// called with the new archive just before the check (tests damage it there).
// Once the archive is in place its event, naming it, goes into the history through `audit`.
// A day's archive that is not a readable zip (cut short, overwritten) does not block the
// day's backup: a new archive is written and the damaged one kept aside as
// "<archive>.danificado" (its path in `damagedSetAside`).
QString writeBackupArchive(Database &db, Interaction &progress,
                           const QString &serverArchiveFolder = QString(), const SessionAudit &audit = {},
                           const std::function<void(const QString &)> &beforeCheck = {},
                           QString *damagedSetAside = nullptr);

// Where a backup goes besides the database's own folder.
struct BackupPlaces {
    QString serverArchiveFolder; // the archive of a database on a server (the data folder's "database")
    QString secondFolder;        // a copy of the archive (a network share, a USB drive); empty: none
};

// What a backup wrote.
struct BackupCopies {
    QString archive;           // the day's archive, checked after writing
    bool serverDump = false;   // it holds pg_dump's copy of a server database
    QString secondCopy;        // the copy in the second folder, the same bytes; empty: none
    QString secondCopyFailure; // why the second copy that was asked for is missing
    QString damagedSetAside;   // where the day's damaged archive was kept; empty: it was sound
};

// The archive, then its copy in the second folder. A second copy that fails does not undo the
// archive: the reason is in `secondCopyFailure`. Throws BackupError when the archive fails.
BackupCopies makeBackup(Database &db, Interaction &progress, const BackupPlaces &places,
                        const SessionAudit &audit = {},
                        const std::function<void(const QString &)> &beforeCheck = {});

// The success message (what was checked), then the full paths of the copies.
QString backupSucceededText(const BackupCopies &copies);
// The warning about a second copy that failed, naming the archive that was kept.
QString backupSecondCopyFailedMessage(const BackupCopies &copies);
// The success information with the paths, and the warning when the second copy failed.
void reportBackup(const BackupCopies &copies, Interaction &ui);

// The whole command: the archive (and its second copy), then the messages. False when the
// archive itself failed.
bool backupDatabase(Database &db, Interaction &ui, const QString &serverArchiveFolder = QString(),
                    const SessionAudit &audit = {}, const QString &secondFolder = QString());

} // namespace kelm
