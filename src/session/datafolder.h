#pragma once

#include "db/databaselocation.h"

#include <QString>
#include <QStringList>

namespace kelm
{

// The data folder holds "database/kelm.db", backups and "kelm.ini". It is, in order of
// preference: the value of "--data-dir DIR" in the arguments, the KELM_DATA_DIR
// environment variable, "~/KELM" (the same rule for the desktop, kelm-cli and scripts/run).
QString resolveDataFolder(const QStringList &arguments);

// The database to open, in order of preference: "--database URL" in the arguments
// (postgresql://user@host:port/name), the KELM_DATABASE environment variable, the [banco]
// section of the data folder's kelm.ini, the data folder's SQLite file. Raises DbError for
// an address or a section that cannot be used.
DatabaseLocation resolveDatabaseLocation(const QString &dataFolder, const QStringList &arguments);

} // namespace kelm
