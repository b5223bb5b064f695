#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kelm
{

// What a column holds, as the system's SQLite file stores it.
enum class StoredKind {
    Text,     // TEXT
    DateTime, // TEXT "yyyy-MM-dd HH:mm:ss"
    Integer,  // INTEGER
    Currency, // INTEGER ten-thousandths
    YesNo,    // INTEGER 0/1
    Real,     // REAL
};

struct KnownColumn {
    QString name;
    QString declaredType; // as the system's own statements declare it
    QString defaultValue; // empty when none
    bool notNull = false;
    bool key = false; // part of the primary key
    StoredKind kind = StoredKind::Text;
};

struct KnownForeignKey {
    QString column;
    QString parentTable;
    QString parentColumn;
};

struct KnownTable {
    QString name;
    bool base = false; // created with every new file; the others come from the upgrade
    QString createSql; // the system's own statement, for tables the upgrade creates
    QList<KnownColumn> columns;
    QList<KnownForeignKey> foreignKeys;

    QStringList createdColumns; // those the table is created with; the upgrade adds the others
    QStringList indexSql;       // the system's own statements for this table's indexes

    const KnownColumn *column(const QString &name) const; // case-insensitive, as Jet names are
};

// Every table and column a database of this system has once upgraded, in the order rows
// can be written (a table before those that refer to it). Learnt from the system's own
// statements, run on an empty database in memory, so it never drifts from them.
const QList<KnownTable> &knownSchema();
const KnownTable *knownTable(const QString &name); // case-insensitive
// The indexes the system's own statements create, in lower case.
const QStringList &knownIndexNames();

// A known table of an older database with the known columns it has.
struct ShapeTable {
    const KnownTable *known = nullptr;
    QList<const KnownColumn *> columns;
};

// Adds `table` as an older database has it to a database built from createBaseSchema(): a
// table the upgrade creates by its own statement, a base table's later columns by the
// upgrade's ALTER TABLE. Names and types come from the system's statements only.
void addShapeTable(const QSqlDatabase &db, const ShapeTable &table);

} // namespace kelm
