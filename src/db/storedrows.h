#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelm
{

// The values of a table's rows as this workstation read them, so that a write is refused
// (EditConflict) when another workstation changed or deleted the row in the meantime,
// instead of silently overwriting its work. Only the columns the window edits are compared:
// columns other tasks keep up to date (a sheet's calculation, for instance) do not make an
// edit conflict.
//
// A data module remembers the rows it hands to a window, checks the row inside its write
// transaction just before the UPDATE or DELETE, and remembers the row again once written.
class StoredRows
{
public:
    // `table` and the comma-separated `keyColumns` and `columns` are the module's own
    // constant names, never input.
    StoredRows(QString table, const QString &keyColumns, const QString &columns);

    // Every row of the table, in place of whatever was remembered before.
    void rememberAll(const QSqlDatabase &db);
    // One row as it is stored now (forgotten when it is gone).
    void remember(const QSqlDatabase &db, const QVariantList &key);
    void forget(const QVariantList &key);

    // Run inside the write transaction: raises EditConflict when the row read earlier is gone
    // or any compared column differs from what was read. A row never read here passes: the
    // caller did not show it from this module, so there is nothing to hold against.
    void verify(const QSqlDatabase &db, const QVariantList &key) const;

    bool remembers(const QVariantList &key) const { return m_rows.contains(keyText(key)); }

private:
    static QString keyText(const QVariantList &key);
    QString selectSql(bool oneRow) const;

    QString m_table;
    QStringList m_keyColumns;
    QStringList m_columns;
    QHash<QString, QVariantList> m_rows;
};

} // namespace kelm
