#pragma once

#include "common/kelmerror.h"
#include "db/databaselocation.h"

#include <QSqlDatabase>
#include <QString>

namespace kelm
{

// A dump or restore by PostgreSQL's own client tools (postgresql-client) that failed.
class ServerDumpError : public KelmError
{
public:
    using KelmError::KelmError;
};

// Writes the server database at `location` (reached through `db` for its version) to `file`
// in pg_dump's custom format. The newest pg_dump installed is used; one older than the
// server is refused with the version to install.
void dumpServerDatabase(const QSqlDatabase &db, const DatabaseLocation &location, const QString &file);

// Reads the table of contents of a custom-format dump (pg_restore --list): a dump cut short or
// damaged is refused with the tool's own words.
void checkServerDump(const QString &file);
// That table of contents, one entry a line.
QString serverDumpContents(const QString &file);
// Writes into `script` the SQL text pg_restore makes of the entries of `dump` named in `list`
// (lines of the table of contents), without connecting to any server.
void writeServerDumpScript(const QString &dump, const QString &list, const QString &script);

// The number of other connections of this system to the server database of `db`.
int otherServerConnections(const QSqlDatabase &db);

} // namespace kelm
