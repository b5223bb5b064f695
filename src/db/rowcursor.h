#pragma once

#include "util/money.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kelm
{

class PostgresRows;

// A forward-only read straight from the engine, for the few queries that read a hundred
// thousand rows at once (file writers, long lists): Qt SQL turns every value into a QVariant,
// which costs more than the query itself there. Same connection, same parameters by name.
// SQLite is stepped over its own handle; a PostgreSQL server sends one row at a time
// (PostgresRows). Values read the same from both: text as UTF-8, whole numbers as integers.
class RowCursor
{
public:
    RowCursor(const QSqlDatabase &db, const QString &sql);
    ~RowCursor();
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;

    RowCursor &bind(const QString &name, const QVariant &value);
    // Next row; false at the end. Raises DbError on a failure, also one met after some rows.
    bool next();

    bool isNull(int column) const;
    // NULL reads as a null QString, as through Qt SQL.
    QString text(int column) const;
    // NULL reads as 0.
    qint64 integer(int column) const;
    // The text's UTF-8 bytes, valid until the next row; NULL gives nullptr and 0. For readers
    // that convert the bytes themselves.
    const char *rawText(int column) const;
    int rawSize(int column) const;
    bool isInteger(int column) const;
    // The value for columns that may hold other types: NULL invalid, whole numbers qlonglong,
    // floating point double, anything else its text.
    QVariant value(int column) const;
    // An amount as Money::fromSql reads it, without a QVariant for the usual whole number.
    Money amount(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_finished = false; // stepping again would start the statement over
    QString m_file;
    std::unique_ptr<PostgresRows> m_server;
};

} // namespace kelm
