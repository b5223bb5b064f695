#pragma once

#include <QString>
#include <QStringList>

namespace kelm
{

// The data folder holds "database/kelm.db", backups and "kelm.ini". It is, in order of
// preference: the value of "--data-dir DIR" in the arguments, the KELM_DATA_DIR
// environment variable, "~/KELM" (the same rule for the desktop, kelm-cli and scripts/run).
QString resolveDataFolder(const QStringList &arguments);

} // namespace kelm
