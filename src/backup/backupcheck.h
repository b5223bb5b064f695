#pragma once

#include <QString>

namespace kelm
{

class SessionAudit;

// Checks a backup archive just written, the way a restore would read it: the entry
// `entryName` is unpacked (every byte read, its checksum compared) into a temporary folder
// inside `workFolder`; a database file must open and pass "PRAGMA integrity_check" and hold
// tables, a server's dump ("*.dump") must be readable by pg_restore --list. Throws BackupError
// naming the archive (`shownPath` when given: the name the person knows) and what is wrong.
void verifyBackupArchive(const QString &archive, const QString &entryName, const QString &workFolder,
                         const QString &shownPath = QString());

// Copies `archive` into `folder` under its own name. The folder must exist (a USB drive that is
// not plugged in is not created as an empty folder on the local disk). The copy is written
// under a temporary name, forced to the disk, read back and compared byte for byte with
// `archive`, and only then takes the place of an earlier copy of that day. The copy takes its place together
// with its event in the history, or neither does. Returns the copy's path; throws BackupError,
// leaving no partial copy behind.
QString copyBackupArchive(const QString &archive, const QString &folder, const SessionAudit &audit);

// True when both files hold the same bytes.
bool sameFileContents(const QString &first, const QString &second);

} // namespace kelm
