#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kelm
{

// The current schema with no rows at all, in an empty database of either engine: the target
// of a copy, which brings every row (seed and tax-table rows included) from its source.
// On PostgreSQL it runs inside the caller's transaction, so a failed copy leaves nothing.
void createEmptySchema(const QSqlDatabase &db);

// The tables of the database in the order they were created (parents before the tables that
// refer to them), as stored: SQLite's own tables left out.
QStringList tablesInCreationOrder(const QSqlDatabase &db);

} // namespace kelm
