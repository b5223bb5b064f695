#pragma once

#include <QString>
#include <QStringList>

namespace kelm
{

// A restore brings data, never schema or code: the database put in place is built at `target`
// (a new SQLite file) from the system's own statements, filled with the rows of the known
// tables and columns of the backup, and brought up to date by the upgrade. Each returns what
// the backup held besides them (tables, columns, indexes, triggers, views, functions,
// constraints, owners), in words, none of it run or copied. `archive` is the backup the person
// chose, named in messages. Throws CopyError; nothing is left at `target` then.

// From the SQLite file `archived` unpacked from a backup. It is only read, and a damaged file
// is refused naming `archive`.
QStringList rebuildFromArchivedFile(const QString &archived, const QString &target, const QString &archive);

// From a server's custom-format dump: pg_restore writes the rows of the known tables into a
// script in `workFolder`, which is read here; nothing of the dump runs on any server.
QStringList rebuildFromServerDump(const QString &dump, const QString &target, const QString &workFolder,
                                  const QString &archive);

// The sentence of the restore's report that names what was ignored; empty for nothing.
QString ignoredObjectsText(const QStringList &ignored);

} // namespace kelm
