#include "db/sqlitecursor.h"

#include "db/dberror.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

namespace kelm
{

namespace
{

DbError sqliteError(sqlite3 *db)
{
    return DbError(QStringLiteral("Erro no banco de dados: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão SQLite indisponível."));
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão SQLite indisponível."));
    return connection;
}

SqliteCursor::SqliteCursor(const QSqlDatabase &db, const QString &sql)
{
    if (SqlDialect::isPostgres(db)) {
        m_connection = db;
        m_query = std::make_unique<QSqlQuery>(db);
        m_query->setForwardOnly(true);
        if (!m_query->prepare(sql))
            throw DbError(describeSqlError(m_query->lastError(), db));
        return;
    }
    m_db = sqliteHandle(db);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        throw sqliteError(m_db);
}

SqliteCursor::~SqliteCursor()
{
    sqlite3_finalize(m_statement);
}

SqliteCursor &SqliteCursor::bind(const QString &name, const QVariant &value)
{
    if (m_query) {
        m_query->bindValue(name.startsWith(u':') ? name : u':' + name, value);
        return *this;
    }
    const QByteArray key = (name.startsWith(u':') ? name : u':' + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_statement, key.constData());
    if (index == 0)
        throw DbError(QStringLiteral("Erro no banco de dados: parâmetro %1 inexistente.").arg(name));
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
    } else {
        const QByteArray bytes = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw sqliteError(m_db);
    return *this;
}

bool SqliteCursor::next()
{
    if (m_query) {
        if (!m_query->isActive() && !m_query->exec())
            throw DbError(describeSqlError(m_query->lastError(), m_connection));
        m_bytes.clear();
        if (m_query->next()) {
            m_bytes.resize(size_t(m_query->record().count()));
            return true;
        }
        if (m_query->lastError().isValid())
            throw DbError(describeSqlError(m_query->lastError(), m_connection));
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw sqliteError(m_db);
}

const QByteArray &SqliteCursor::utf8(int column) const
{
    std::optional<QByteArray> &bytes = m_bytes.at(size_t(column));
    if (!bytes)
        bytes = m_query->isNull(column) ? QByteArray() : m_query->value(column).toString().toUtf8();
    return *bytes;
}

bool SqliteCursor::isNull(int column) const
{
    if (m_query)
        return m_query->isNull(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqliteCursor::text(int column) const
{
    if (m_query)
        return m_query->isNull(column) ? QString() : m_query->value(column).toString();
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
}

const char *SqliteCursor::rawText(int column) const
{
    if (m_query)
        return m_query->isNull(column) ? nullptr : utf8(column).constData();
    // The text must be asked for before its size.
    return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
}

int SqliteCursor::rawSize(int column) const
{
    if (m_query)
        return int(utf8(column).size());
    return sqlite3_column_bytes(m_statement, column);
}

bool SqliteCursor::isInteger(int column) const
{
    if (m_query) {
        const QVariant v = m_query->value(column);
        return !v.isNull() && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int);
    }
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

qint64 SqliteCursor::integer(int column) const
{
    if (m_query)
        return m_query->value(column).toLongLong();
    return sqlite3_column_int64(m_statement, column);
}

QVariant SqliteCursor::value(int column) const
{
    if (m_query)
        return m_query->isNull(column) ? QVariant() : m_query->value(column);
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(integer(column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    default:
        return QVariant(text(column));
    }
}

} // namespace kelm
