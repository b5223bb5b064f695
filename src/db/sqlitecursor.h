#pragma once

#include "db/rowcursor.h"

#include <QSqlDatabase>

struct sqlite3;

namespace kelm
{

// The former name of RowCursor, for code written before it read PostgreSQL too.
using SqliteCursor = RowCursor;

// The SQLite handle under a Qt connection; raises DbError when there is none.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

} // namespace kelm
