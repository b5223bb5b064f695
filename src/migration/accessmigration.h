#pragma once

#include "migration/migrationreport.h"

#include <QString>

namespace kelm
{

class Interaction;

// The database password the previous system's files carry.
QString defaultAccessPassword();

// Builds `databaseFile` from the previous system's Access file: every table and column of
// the old file the system knows, then the same in-place upgrade an old file gets, then a
// check. All or nothing: built under "<file>.novo" and renamed only when complete. The
// old file is only read. Refuses (DbError) to replace an existing database. A row that
// cannot be carried is listed in the report with its reason. Progress goes to `ui`, one
// bar per table.
MigrationReport migrateAccessDatabase(const QString &accessFile, const QString &databaseFile,
                                      const QString &password, Interaction &ui);

} // namespace kelm
