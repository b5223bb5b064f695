#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace kelm
{

// Opening a database reads its header and schema only, so that it costs the same at any size.
// The reading of every page belongs where a damaged file would do harm: before a backup, after
// a migration, and when a person asks for it.

// True when the SQLite header of `file` says it holds more pages than the file has: a copy cut
// short. A file with pending changes in its WAL or a journal beside it is not judged (SQLite's
// recovery may still complete or restore it).
bool sqliteFileIsCutShort(const QString &file);

// Reads every page of the open database ("PRAGMA quick_check"). Throws NotKelmDatabase with the
// "danificado" message when a page is damaged, DbError when the file cannot be read (locked,
// no permission). Takes a few seconds per gigabyte; `stillWorking`, when given, is called now
// and then meanwhile (a progress display that keeps painting).
void verifyDatabaseIntegrity(const QSqlDatabase &db, const QString &file,
                             const std::function<void()> &stillWorking = {});

} // namespace kelm
