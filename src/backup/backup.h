#pragma once

#include "common/kelmerror.h"
#include "session/sessionaudit.h"

#include <QDate>
#include <QString>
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
// Once the archive is complete its event, naming it, goes into the history through `audit`.
QString writeBackupArchive(Database &db, Interaction &progress,
                           const QString &serverArchiveFolder = QString(), const SessionAudit &audit = {});

// The whole command: the archive, then the success information or the error message.
bool backupDatabase(Database &db, Interaction &ui, const QString &serverArchiveFolder = QString(),
                    const SessionAudit &audit = {});

} // namespace kelm
