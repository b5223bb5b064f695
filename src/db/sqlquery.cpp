#include "db/sqlquery.h"

#include "db/sqlitefailure.h"

#include <QSqlDriver>
#include <QSqlResult>
#include <sqlite3.h>

namespace kelm
{

namespace
{

sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

sqlite3 *handleOrNull(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A statement that writes (or BEGIN IMMEDIATE) must not start while a read is open.
void checkBeforeExec(const QSqlDatabase &db, const QSqlQuery &query)
{
    sqlite3_stmt *statement = statementOf(query);
    if (statement && !sqlite3_stmt_readonly(statement))
        checkNoOpenRead(db, &query);
}

} // namespace

QString describeSqlError(const QSqlError &error, const QSqlDatabase &db)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const QString file = db.isValid() ? db.databaseName() : QString();
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    logSqliteDetail(numeric ? code : -1, detail, file);
    if (!numeric)
        return detail.isEmpty() ? QStringLiteral("Erro no banco de dados.")
                                : QStringLiteral("Erro no banco de dados: %1").arg(detail);
    return sqliteFailureMessage(code, file, detail);
}

void checkNoOpenRead(const QSqlDatabase &db, const QSqlQuery *writing)
{
    sqlite3 *handle = handleOrNull(db);
    // Inside BEGIN IMMEDIATE the write lock is held already: reads there see the latest data.
    if (!handle || !sqlite3_get_autocommit(handle))
        return;
    sqlite3_stmt *own = writing ? statementOf(*writing) : nullptr;
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s)) {
        if (s == own || !sqlite3_stmt_busy(s))
            continue;
        const QString pending = QString::fromUtf8(sqlite3_sql(s)).simplified().left(120);
#ifdef NDEBUG
        qWarning("kelm: gravação com uma leitura aberta na mesma conexão: %s", qPrintable(pending));
#else
        throw DbError(QStringLiteral("Erro interno: gravação iniciada com uma leitura ainda aberta (%1).")
                          .arg(pending));
#endif
        return;
    }
}

SqlQuery::SqlQuery(const QSqlDatabase &db, const QString &sql)
    : m_db(db)
    , m_query(db)
    , m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw DbError(describeSqlError(m_query.lastError(), db));
}

SqlQuery &SqlQuery::bind(const QString &name, const QVariant &value)
{
    m_query.bindValue(name.startsWith(u':') ? name : u':' + name, value);
    return *this;
}

SqlQuery &SqlQuery::bind(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[name, value] : values)
        bind(name, value);
    return *this;
}

SqlQuery &SqlQuery::exec()
{
    checkBeforeExec(m_db, m_query);
    if (!m_query.exec())
        throw DbError(describeSqlError(m_query.lastError(), m_db));
    return *this;
}

QVariant SqlQuery::scalar()
{
    exec();
    return m_query.next() ? m_query.value(0) : QVariant();
}

void execSql(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw DbError(describeSqlError(query.lastError(), db));
    checkBeforeExec(db, query);
    if (!query.exec())
        throw DbError(describeSqlError(query.lastError(), db));
}

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open) {
        QSqlQuery rollback(m_db);
        rollback.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    execSql(m_db, QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace kelm
