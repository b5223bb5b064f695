#pragma once

#include <QSqlDatabase>

namespace kelm
{

// PostgreSQL: one view per main table, "relatorio_<table without tbl_>", showing what the
// tables store in the system's own forms (amounts in ten-thousandths, date-times as ISO
// text, yes/no as 0/1) in the types a reporting tool expects: numeric amounts, timestamps,
// booleans. The application never reads them; the upgrade remakes them.
void createReportViews(const QSqlDatabase &db);

} // namespace kelm
