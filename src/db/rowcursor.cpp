#include "db/rowcursor.h"

#include "db/dberror.h"
#include "db/postgresrows.h"
#include "db/sqldialect.h"
#include "db/sqlitecursor.h"
#include "db/sqlitefailure.h"

#include <sqlite3.h>

namespace kelm
{

namespace
{

DbError sqliteError(sqlite3 *db, const QString &file)
{
    return DbError(
        sqliteFailureMessage(sqlite3_extended_errcode(db), file, QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

RowCursor::RowCursor(const QSqlDatabase &db, const QString &sql)
{
    if (SqlDialect::isPostgres(db)) {
        m_server = std::make_unique<PostgresRows>(db, sql);
        return;
    }
    m_db = sqliteHandle(db);
    m_file = db.databaseName();
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        throw sqliteError(m_db, m_file);
}

RowCursor::~RowCursor()
{
    sqlite3_finalize(m_statement);
}

RowCursor &RowCursor::bind(const QString &name, const QVariant &value)
{
    if (m_server) {
        m_server->bind(name, value);
        return *this;
    }
    const QByteArray key = (name.startsWith(u':') ? name : u':' + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_statement, key.constData());
    if (index == 0)
        throw DbError(QStringLiteral("Erro no banco de dados: parâmetro %1 inexistente.").arg(name));
    int rc = SQLITE_OK;
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    default: {
        const QByteArray bytes = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        throw sqliteError(m_db, m_file);
    return *this;
}

bool RowCursor::next()
{
    if (m_server)
        return m_server->next();
    if (m_finished)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_finished = true;
    if (rc == SQLITE_DONE)
        return false;
    const DbError error = sqliteError(m_db, m_file);
    // Ends the read, so that the connection holds no snapshot for it.
    sqlite3_reset(m_statement);
    throw error;
}

bool RowCursor::isNull(int column) const
{
    if (m_server)
        return m_server->isNull(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString RowCursor::text(int column) const
{
    const char *bytes = rawText(column);
    return bytes ? QString::fromUtf8(bytes, rawSize(column)) : QString();
}

const char *RowCursor::rawText(int column) const
{
    if (m_server)
        return m_server->text(column);
    // The text must be asked for before its size.
    return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
}

int RowCursor::rawSize(int column) const
{
    if (m_server)
        return m_server->size(column);
    return sqlite3_column_bytes(m_statement, column);
}

bool RowCursor::isInteger(int column) const
{
    if (m_server)
        return m_server->isInteger(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

qint64 RowCursor::integer(int column) const
{
    if (m_server)
        return m_server->integer(column);
    return sqlite3_column_int64(m_statement, column);
}

QVariant RowCursor::value(int column) const
{
    if (m_server)
        return m_server->value(column);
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

Money RowCursor::amount(int column) const
{
    // Amounts are stored as whole numbers; anything else goes through the general conversion.
    if (isInteger(column))
        return Money::fromRaw(integer(column));
    if (isNull(column))
        return Money();
    return Money::fromSql(value(column));
}

} // namespace kelm
