#pragma once

#include "db/databaselocation.h"

#include <QString>

class QWidget;

namespace kelm
{

class Interaction;

// The database did not open (a damaged file, a server database without this system's tables),
// which is when a backup is restored: offers it, logs the administrator in against the users
// of the backup itself (a server's archive: the server's log-in is the authority) and restores.
// True when restored, so the database is opened again.
bool offerRestoreAtStart(const QString &reason, const DatabaseLocation &location, Interaction &ui,
                         QWidget *parent);

} // namespace kelm
