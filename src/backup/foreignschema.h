#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kelm
{

// Objects of a database schema the system's own statements did not make, in words ("gatilho
// x (tabela y)", "coluna t.c", ...): planted by hand or brought by a crafted backup.

// A SQLite schema object as sqlite_master lists it; empty for one of the system's own.
QString foreignSqliteObject(const QString &type, const QString &name, const QString &table);

// A server constraint of `table` named `name` as PostgreSQL names the system's own keys.
bool ownServerConstraint(const QString &table, const QString &name);
// The system's own functions on a server (PostgreSQL's signature text "kelm_ci(texto text)" or
// the bare name).
bool ownServerFunction(const QString &signature);

// Every such object of the database `db` holds (either engine), columns of known tables included.
QStringList foreignSchemaObjects(const QSqlDatabase &db);

} // namespace kelm
