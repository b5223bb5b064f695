#include "db/storedrows.h"

#include "common/editconflict.h"
#include "db/sqlquery.h"

#include <optional>

namespace kelm
{

namespace
{

// NULL, an empty text and a number read back as text compare by what they hold, so a row
// read through two drivers or two connection kinds still compares equal to itself.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

bool sameRow(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameValue(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

} // namespace

namespace
{

QStringList columnList(const QString &columns)
{
    QStringList names;
    for (const QString &name : columns.split(u','))
        names.append(name.trimmed());
    return names;
}

} // namespace

StoredRows::StoredRows(QString table, const QString &keyColumns, const QString &columns)
    : m_table(std::move(table))
    , m_keyColumns(columnList(keyColumns))
    , m_columns(columnList(columns))
{
}

QString StoredRows::keyText(const QVariantList &key)
{
    QStringList parts;
    for (const QVariant &value : key)
        parts.append(value.toString());
    return parts.join(QChar(0x1f));
}

QString StoredRows::selectSql(bool oneRow) const
{
    QString sql = QStringLiteral("SELECT ") + (m_keyColumns + m_columns).join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + m_table;
    if (oneRow) {
        QStringList conditions;
        for (int i = 0; i < m_keyColumns.size(); ++i)
            conditions.append(m_keyColumns.at(i) + QStringLiteral(" = :k") + QString::number(i));
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    return sql;
}

void StoredRows::rememberAll(const QSqlDatabase &db)
{
    SqlQuery query(db, selectSql(false));
    query.exec();
    QHash<QString, QVariantList> rows;
    const int keys = int(m_keyColumns.size());
    while (query.next()) {
        QVariantList key;
        for (int i = 0; i < keys; ++i)
            key.append(query.value(i));
        QVariantList values;
        for (int i = 0; i < m_columns.size(); ++i)
            values.append(query.value(keys + i));
        rows.insert(keyText(key), values);
    }
    m_rows = std::move(rows);
}

namespace
{

std::optional<QVariantList> readRow(const QSqlDatabase &db, const QString &sql, const QVariantList &key,
                                    int keyColumns, int columns)
{
    SqlQuery query(db, sql);
    for (int i = 0; i < key.size(); ++i)
        query.bind(QStringLiteral("k") + QString::number(i), key.at(i));
    query.exec();
    if (!query.next())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < columns; ++i)
        values.append(query.value(keyColumns + i));
    return values;
}

} // namespace

void StoredRows::remember(const QSqlDatabase &db, const QVariantList &key)
{
    const auto row = readRow(db, selectSql(true), key, int(m_keyColumns.size()), int(m_columns.size()));
    if (row)
        m_rows.insert(keyText(key), *row);
    else
        m_rows.remove(keyText(key));
}

void StoredRows::forget(const QVariantList &key)
{
    m_rows.remove(keyText(key));
}

void StoredRows::verify(const QSqlDatabase &db, const QVariantList &key) const
{
    const auto read = m_rows.constFind(keyText(key));
    if (read == m_rows.constEnd())
        return;
    const auto now = readRow(db, selectSql(true), key, int(m_keyColumns.size()), int(m_columns.size()));
    if (!now)
        throw EditConflict(EditConflict::Kind::Deleted);
    if (!sameRow(*read, *now))
        throw EditConflict(EditConflict::Kind::Changed);
}

} // namespace kelm
