#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kelm
{

// Tables every database of this system has had from its first release. Tables and
// columns introduced later are created by the upgrade, so a new file and an old one
// reach the same shape through the same statements.
QStringList baseTableNames();

// A column's name as the schema's statements write it (case included); `name` itself when
// no table has such a column.
QString declaredColumnName(const QString &name);

// Creates the base tables in an empty database.
void createBaseSchema(const QSqlDatabase &db);

// Rows a new database starts with, written after the upgrade has run.
void writeSeedRows(const QSqlDatabase &db);

} // namespace kelm
