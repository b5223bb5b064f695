#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kelm
{

// A forward-only read straight from SQLite, for the few queries that read a hundred
// thousand rows at once (file writers): Qt SQL turns every value into a QVariant, which
// costs more than the query itself there. Same connection, same parameters by name.
// On a PostgreSQL connection the same interface reads through a forward-only Qt query.
class SqliteCursor
{
public:
    SqliteCursor(const QSqlDatabase &db, const QString &sql);
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    SqliteCursor &bind(const QString &name, const QVariant &value);
    // Next row; false at the end. Raises DbError on a failure.
    bool next();

    bool isNull(int column) const;
    // NULL reads as a null QString, as through Qt SQL.
    QString text(int column) const;
    // NULL reads as 0.
    qint64 integer(int column) const;
    // The text's UTF-8 bytes as SQLite holds them, valid until the next row; NULL gives
    // nullptr and 0. For readers that convert the bytes themselves.
    const char *rawText(int column) const;
    int rawSize(int column) const;
    bool isInteger(int column) const;
    // The value as Qt SQL would give it, for columns that may hold other types.
    QVariant value(int column) const;

private:
    const QByteArray &utf8(int column) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    // PostgreSQL: the query, and the current row's texts as UTF-8 once asked for.
    std::unique_ptr<QSqlQuery> m_query;
    QSqlDatabase m_connection;
    mutable std::vector<std::optional<QByteArray>> m_bytes;
};

// The SQLite handle under a Qt connection; raises DbError when there is none.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

} // namespace kelm
