#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kelm
{

// A query read from a PostgreSQL server one row at a time (libpq's single-row mode), over
// the connection Qt's driver holds: no QVariant per value and no whole result in memory.
// Parameters are ":name" in the text, bound by name and sent apart from it. Values come
// as the server's text (UTF-8); booleans read as "1" and "0".
// While the rows are being read no other statement may run on the connection.
class PostgresRows
{
public:
    PostgresRows(const QSqlDatabase &db, const QString &sql);
    ~PostgresRows();
    PostgresRows(const PostgresRows &) = delete;
    PostgresRows &operator=(const PostgresRows &) = delete;

    void bind(const QString &name, const QVariant &value);
    // Next row; false at the end. Raises DbError on a failure, also one met halfway.
    bool next();

    bool isNull(int column) const;
    // The value's text, valid until the next row; nullptr for NULL.
    const char *text(int column) const;
    int size(int column) const;
    // Whole-number columns (and booleans).
    bool isInteger(int column) const;
    // The leading whole number of the text, 0 for NULL or none.
    qint64 integer(int column) const;
    // As the SQLite cursor gives values: whole numbers (booleans as 0 and 1) as qlonglong,
    // floating point as double, anything else (numeric, dates, timestamps) as its text.
    QVariant value(int column) const;

private:
    void send();
    [[noreturn]] void fail(pg_result *result);
    void drain();
    unsigned int typeOf(int column) const;

    QSqlDatabase m_db;
    pg_conn *m_connection = nullptr;
    QByteArray m_sql;
    QStringList m_names; // $1, $2, ... in order
    std::vector<std::optional<QByteArray>> m_values;
    pg_result *m_row = nullptr;
    std::vector<unsigned int> m_types;
    bool m_sent = false;
    bool m_done = false;
};

} // namespace kelm
