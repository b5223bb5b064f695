#pragma once

#include <QSqlDatabase>

namespace kelm::screenshots
{

// The sector, payers, a project, a function and one open sheet that the guide's windows show.
// The people come from the guide's sample spreadsheet, through the import itself. Returns the
// number of the sample sheet.
int writeSampleData(const QSqlDatabase &db);

} // namespace kelm::screenshots
