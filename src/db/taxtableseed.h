#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kelm
{

// Writes the official INSS and IR rows of 2015 to 2026 (docs/calculo.md cites the act of each
// value) in one transaction. A row already present for the same validity date is kept as it
// is; when it differs from the official value the returned lines say so. Returns one line per
// row written or kept with a difference; nothing on a file that already holds them.
QStringList seedOfficialTaxTables(const QSqlDatabase &db);

} // namespace kelm
