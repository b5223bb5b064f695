#pragma once

#include "common/kelmerror.h"
#include "db/databaselocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kelm
{

class Interaction;

// A copy that was refused or failed. Nothing is left at the target: a copy is complete and
// verified, or absent.
class CopyError : public KelmError
{
public:
    using KelmError::KelmError;
};

// What the copy compares table by table between the source and the copy: the row count and,
// per column (in name order, the server's own rowid column left out), the sum of a number column
// or the total length of any other. Table names in lower case, so both engines compare.
struct TableFigures {
    QString table;
    qint64 rows = 0;
    QString sums;
    bool operator==(const TableFigures &) const = default;
};

// The figures of every table of the database, by table name.
QList<TableFigures> databaseFigures(const QSqlDatabase &db);

// Copies the whole database read through `source` (one consistent snapshot) into a new
// SQLite file at `target`: every table with every row, each value with its stored type (amounts,
// dates and the stored password form byte for byte), the AUTOINCREMENT counters, then the
// indexes, triggers and views. The file is built under a temporary name, checked table by
// table against the source's figures and renamed only then, owner-only. A target that
// already holds tables is refused. Returns the verified figures; throws CopyError.
QList<TableFigures> copyDatabaseToFile(const QSqlDatabase &source, const QString &target,
                                       Interaction &progress);

// Copies the whole database read through `source` (SQLite file or server, one consistent
// snapshot) into an empty `target` of either kind. Between two SQLite files it is
// copyDatabaseToFile. Otherwise the target gets the current schema (without any row of its
// own) and every row with its values as stored (amounts in ten-thousandths, dates as text, the
// stored password form), the numbering of auto-numbered keys and the rowid of the tables read
// by rowid; then the figures of every table are compared with the source's. A server target is
// filled in one transaction: a failure leaves it empty. A source whose tables or columns differ
// from the current schema is refused (upgrade it first). A target that holds tables is refused.
QList<TableFigures> copyDatabase(const QSqlDatabase &source, const DatabaseLocation &target,
                                 Interaction &progress);

// Replaces everything the server database `target` holds (tables, views, functions) with a copy
// of `source`, in one transaction of `target`, verified as copyDatabase verifies; a failure
// leaves `target` as it was.
QList<TableFigures> replaceServerDatabase(const QSqlDatabase &source, const QSqlDatabase &target,
                                          Interaction &progress);

} // namespace kelm
