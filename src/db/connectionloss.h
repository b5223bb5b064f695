#pragma once

#include <QSqlDatabase>

namespace kelm
{

// A server connection found lost is opened again here when no transaction of it is open; one
// cut short by the loss stays failing, so that none of it runs on a new connection. Every
// statement on a server passes here first (SqlQuery, execSql, the direct row reader).
const QSqlDatabase &reconnectIfLost(const QSqlDatabase &db);

} // namespace kelm
