#include "db/postgresrows.h"

#include "db/connectionloss.h"
#include "db/dberror.h"
#include "db/libpq.h"
#include "db/sqlquery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <charconv>

namespace kelm
{

namespace
{

// pg_type's fixed numbers for the built-in types read specially.
constexpr Oid BoolType = 16;
constexpr Oid Int8Type = 20;
constexpr Oid Int2Type = 21;
constexpr Oid Int4Type = 23;
constexpr Oid OidType = 26;
constexpr Oid Float4Type = 700;
constexpr Oid Float8Type = 701;

bool isWholeNumber(Oid type)
{
    return type == Int8Type || type == Int4Type || type == Int2Type || type == OidType || type == BoolType;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// ":name" placeholders outside quotes and comments become $1, $2, ... (a name used twice is
// one parameter); "::" casts stay as they are.
QString positional(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u':' && i + 1 < n && isNameStart(sql.at(i + 1)) &&
                   (i == 0 || sql.at(i - 1) != u':')) {
            qsizetype end = i + 1;
            while (end < n && isNamePart(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            qsizetype index = names.indexOf(name);
            if (index < 0) {
                names.append(name);
                index = names.size() - 1;
            }
            out += u'$' + QString::number(index + 1);
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

pg_conn *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type by its typedef or by the struct, depending on how it was registered.
    const char *type = handle.isValid() ? handle.typeName() : nullptr;
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        throw DbError(QStringLiteral("Erro no banco de dados: conexão PostgreSQL indisponível."));
    pg_conn *connection = *static_cast<pg_conn *const *>(handle.constData());
    if (!connection)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão PostgreSQL indisponível."));
    return connection;
}

} // namespace

PostgresRows::PostgresRows(const QSqlDatabase &db, const QString &sql)
    : m_db(reconnectIfLost(db))
{
    m_sql = positional(sql, m_names).toUtf8();
    m_values.resize(size_t(m_names.size()));
}

PostgresRows::~PostgresRows()
{
    if (m_sent && !m_done)
        drain();
}

void PostgresRows::bind(const QString &name, const QVariant &value)
{
    const qsizetype index = m_names.indexOf(name.startsWith(u':') ? name.mid(1) : name);
    if (index < 0)
        throw DbError(QStringLiteral("Erro no banco de dados: parâmetro %1 inexistente.").arg(name));
    std::optional<QByteArray> &text = m_values[size_t(index)];
    if (value.isNull())
        text.reset();
    else if (value.typeId() == QMetaType::Bool)
        text = value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    else if (value.typeId() == QMetaType::Double)
        text = QByteArray::number(value.toDouble(), 'g', 17);
    else
        text = value.toString().toUtf8();
}

void PostgresRows::send()
{
    const LibPq &pq = libpq();
    m_connection = connectionOf(m_db);
    std::vector<const char *> values;
    values.reserve(m_values.size());
    for (const std::optional<QByteArray> &value : m_values)
        values.push_back(value ? value->constData() : nullptr);
    m_sent = true;
    // Text parameters of no stated type: the server infers each from where it stands.
    if (!pq.sendQueryParams(m_connection, m_sql.constData(), int(values.size()), nullptr, values.data(),
                            nullptr, nullptr, 0)) {
        m_done = true;
        fail(nullptr);
    }
    if (!pq.setSingleRowMode(m_connection)) {
        drain();
        fail(nullptr);
    }
}

bool PostgresRows::next()
{
    if (m_done)
        return false;
    if (!m_sent)
        send();
    const LibPq &pq = libpq();
    if (m_row) {
        pq.clear(m_row);
        m_row = nullptr;
    }
    pg_result *result = pq.getResult(m_connection);
    switch (result ? pq.resultStatus(result) : PGRES_FATAL_ERROR) {
    case PGRES_SINGLE_TUPLE:
        m_row = result;
        if (m_types.empty()) {
            m_types.resize(size_t(pq.nfields(result)));
            for (int c = 0; c < int(m_types.size()); ++c)
                m_types[size_t(c)] = pq.ftype(result, c);
        }
        return true;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        // The last row was read; the end of the results is read too, freeing the connection.
        pq.clear(result);
        drain();
        return false;
    default:
        fail(result);
    }
}

void PostgresRows::drain()
{
    const LibPq &pq = libpq();
    if (m_row) {
        pq.clear(m_row);
        m_row = nullptr;
    }
    // A cursor left before its end reads the rest: the connection is free again only then.
    while (pg_result *rest = pq.getResult(m_connection)) {
        const ExecStatusType status = pq.resultStatus(rest);
        pq.clear(rest);
        // A COPY (never sent from here) would answer the same forever.
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH)
            break;
    }
    m_done = true;
}

void PostgresRows::fail(pg_result *result)
{
    const LibPq &pq = libpq();
    QString state;
    QString detail;
    if (result) {
        state = QString::fromUtf8(pq.resultErrorField(result, PG_DIAG_SQLSTATE));
        const char *primary = pq.resultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        detail = QString::fromUtf8(primary ? primary : pq.resultErrorMessage(result));
        pq.clear(result);
    }
    const QString connectionText =
        m_connection ? QString::fromUtf8(pq.errorMessage(m_connection)) : QString();
    if (detail.isEmpty())
        detail = connectionText;
    const bool lost = m_connection && pq.status(m_connection) == CONNECTION_BAD;
    if (!m_done && m_connection)
        drain();
    m_done = true;
    throw DbError(postgresFailureMessage(
        QSqlError(connectionText.trimmed(), detail.trimmed(),
                  lost ? QSqlError::ConnectionError : QSqlError::StatementError, state),
        m_db));
}

unsigned int PostgresRows::typeOf(int column) const
{
    return m_types.at(size_t(column));
}

bool PostgresRows::isNull(int column) const
{
    return libpq().getisnull(m_row, 0, column) != 0;
}

const char *PostgresRows::text(int column) const
{
    const LibPq &pq = libpq();
    if (pq.getisnull(m_row, 0, column))
        return nullptr;
    const char *value = pq.getvalue(m_row, 0, column);
    if (typeOf(column) == BoolType)
        return value[0] == 't' ? "1" : "0";
    return value;
}

int PostgresRows::size(int column) const
{
    if (typeOf(column) == BoolType)
        return isNull(column) ? 0 : 1;
    return libpq().getlength(m_row, 0, column);
}

bool PostgresRows::isInteger(int column) const
{
    return isWholeNumber(typeOf(column)) && !isNull(column);
}

qint64 PostgresRows::integer(int column) const
{
    const char *value = text(column);
    if (!value)
        return 0;
    const char *end = value + size(column);
    // A leading "+" is not from_chars' business; the server never writes one.
    qint64 number = 0;
    std::from_chars(value, end, number);
    return number;
}

QVariant PostgresRows::value(int column) const
{
    const char *value = text(column);
    if (!value)
        return QVariant();
    const Oid type = typeOf(column);
    if (isWholeNumber(type))
        return QVariant(qlonglong(integer(column)));
    if (type == Float4Type || type == Float8Type)
        return QVariant(QByteArray::fromRawData(value, size(column)).toDouble());
    return QVariant(QString::fromUtf8(value, size(column)));
}

} // namespace kelm
