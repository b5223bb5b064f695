#pragma once

#include "common/kelmerror.h"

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
// per column, the sum of a number column or the total length of any other.
struct TableFigures {
    QString table;
    qint64 rows = 0;
    QString sums;
    bool operator==(const TableFigures &) const = default;
};

// The figures of every table of the database, in the order of its schema.
QList<TableFigures> databaseFigures(const QSqlDatabase &db);

// Copies the whole database read through `source` (one consistent snapshot) into a new
// SQLite file at `target`: every table with every row, each value with its stored type (amounts,
// dates and the stored password form byte for byte), the AUTOINCREMENT counters, then the
// indexes, triggers and views. The file is built under a temporary name, checked table by
// table against the source's figures and renamed only then, owner-only. A target that
// already holds tables is refused. Returns the verified figures; throws CopyError.
QList<TableFigures> copyDatabaseToFile(const QSqlDatabase &source, const QString &target,
                                       Interaction &progress);

} // namespace kelm
