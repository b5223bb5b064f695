/*
 * Reaches the sqlite3 connection beneath a Qt SQL connection, for direct SQLite calls; a missing
 * driver handle, a handle of a type other than sqlite3*, or a null pointer raises DbError.
 */
#include "db/sqlitecursor.h"

#include "db/dberror.h"

#include <QSqlDriver>

namespace kelm
{

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão SQLite indisponível."));
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão SQLite indisponível."));
    return connection;
}

} // namespace kelm
