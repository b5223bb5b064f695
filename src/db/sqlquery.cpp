#include "db/sqlquery.h"

#include "db/connectionloss.h"
#include "db/database.h"
#include "db/postgresrows.h"
#include "db/sqldialect.h"
#include "db/sqlitefailure.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlResult>
#include <QTimeZone>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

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

// Transactions open per PostgreSQL connection: an inner one is a savepoint, so a step that
// runs its own transaction can also run inside a larger one (the creation of a database).
QHash<QString, int> &postgresDepth()
{
    static QHash<QString, int> depth;
    return depth;
}

// Server connections found lost (the server ended them, the network dropped): each is opened
// again at its next statement outside a transaction.
QMutex lostMutex;
QSet<QString> &lostConnections()
{
    static QSet<QString> lost;
    return lost;
}

bool isConnectionLoss(const QSqlError &error, const QString &state, const QString &detail,
                      const QSqlDatabase &db)
{
    // The driver closes a connection it found broken.
    if (db.isValid() && !db.isOpen())
        return true;
    // 08: connection exceptions; 57P01-57P03: the server ended the session (administrator,
    // crash, shutdown).
    if (state.startsWith(QStringLiteral("08")) || state.startsWith(QStringLiteral("57P0")) ||
        error.type() == QSqlError::ConnectionError)
        return true;
    static const QStringList texts{QStringLiteral("server closed the connection"),
                                   QStringLiteral("no connection to the server"),
                                   QStringLiteral("terminating connection"),
                                   QStringLiteral("connection to server was lost"),
                                   QStringLiteral("could not receive data from server"),
                                   QStringLiteral("could not send data to server")};
    const QString all = detail + u' ' + error.driverText();
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return all.contains(text); });
}

// What a data exception (SQLSTATE class 22) was, in a few words.
QString dataExceptionText(const QString &state)
{
    if (state == QStringLiteral("22012"))
        return QStringLiteral("divisão por zero");
    if (state == QStringLiteral("22003"))
        return QStringLiteral("número fora do intervalo permitido");
    if (state == QStringLiteral("22001"))
        return QStringLiteral("texto mais longo que o permitido");
    if (state == QStringLiteral("22P02") || state == QStringLiteral("22007") ||
        state == QStringLiteral("22008"))
        return QStringLiteral("valor em formato inválido");
    return QStringLiteral("valor inválido");
}

// A statement that writes (or BEGIN IMMEDIATE) must not start while a read is open.
void checkBeforeExec(const QSqlDatabase &db, const QSqlQuery &query)
{
    sqlite3_stmt *statement = statementOf(query);
    if (statement && !sqlite3_stmt_readonly(statement))
        checkNoOpenRead(db, &query);
}

} // namespace

// The connection opened again when it was found lost and no transaction of it is open: a
// transaction cut short by the loss was rolled back by the server, and its remaining
// statements must fail too rather than run on a new connection without it.
const QSqlDatabase &reconnectIfLost(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    {
        QMutexLocker locker(&lostMutex);
        if (!lostConnections().contains(name) || postgresDepth().value(name) > 0)
            return db;
    }
    QSqlDatabase again = db; // copies share the one connection
    again.close();
    if (!again.open())
        throw DbError(
            QStringLiteral("Erro no banco de dados: sem conexão com o servidor %1/%2 (%3). Tente novamente "
                           "em instantes.")
                .arg(db.hostName(), db.databaseName(), again.lastError().text().trimmed()));
    {
        QMutexLocker locker(&lostMutex);
        lostConnections().remove(name);
    }
    prepareServerSession(again);
    return db;
}

QString postgresFailureMessage(const QSqlError &error, const QSqlDatabase &db)
{
    const QString state = error.nativeErrorCode();
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    const QString server = QStringLiteral("%1/%2").arg(db.hostName(), db.databaseName());
    logServerDetail(state, detail, server);
    if (isConnectionLoss(error, state, detail, db)) {
        {
            QMutexLocker locker(&lostMutex);
            lostConnections().insert(db.connectionName());
        }
        return QStringLiteral("A conexão com o servidor do banco de dados %1 foi perdida. A operação não foi "
                              "concluída e nada dela foi gravado; tente novamente (a conexão é refeita).")
            .arg(server);
    }
    if (state == QStringLiteral("28P01") || state == QStringLiteral("28000"))
        return QStringLiteral("Erro no banco de dados: o servidor %1 recusou o usuário ou a senha.")
            .arg(server);
    if (state == QStringLiteral("42501"))
        return QStringLiteral("Erro no banco de dados: o usuário \"%1\" não tem permissão para esta operação "
                              "no servidor %2.")
            .arg(db.userName(), server);
    if (state == QStringLiteral("53100"))
        return QStringLiteral("Erro no banco de dados: o disco do servidor %1 está cheio.").arg(server);
    // Data exceptions: a value the server cannot compute or take (a division by zero in a row,
    // a number out of range).
    if (state.startsWith(QStringLiteral("22")))
        return QStringLiteral("Erro no banco de dados: o servidor %1 recusou um valor (%2); a operação não "
                              "foi concluída.")
            .arg(server, dataExceptionText(state));
    if (state == QStringLiteral("55P03"))
        return QStringLiteral("O banco de dados do servidor %1 está em uso por outra estação de trabalho e não "
                              "pôde ser usado agora. Aguarde e tente de novo.")
            .arg(server);
    if (state == QStringLiteral("40P01") || state == QStringLiteral("40001"))
        return QStringLiteral("Erro no banco de dados: o servidor %1 está ocupado com outra gravação; "
                              "tente de novo.")
            .arg(server);
    // The server's first line says what failed; the statement echo and caret under it (which
    // also name QPSQL's internal prepared statements) stay in the log.
    QString first = detail.section(u'\n', 0, 0).trimmed();
    for (const QLatin1StringView prefix : {"ERROR:"_L1, "ERRO:"_L1, "FATAL:"_L1})
        if (first.startsWith(prefix))
            first = first.mid(prefix.size()).trimmed();
    return first.isEmpty() ? QStringLiteral("Erro no banco de dados.")
                           : QStringLiteral("Erro no banco de dados: %1").arg(first);
}

QString describeSqlError(const QSqlError &error, const QSqlDatabase &db)
{
    if (SqlDialect::isPostgres(db))
        return postgresFailureMessage(error, db);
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

namespace
{

// PostgreSQL: the numbered key column of each table (identity), per connection.
QString numberedKeyOf(const QSqlDatabase &db, const QString &table)
{
    static QHash<QString, QHash<QString, QString>> perConnection;
    auto found = perConnection.find(db.connectionName());
    if (found == perConnection.end()) {
        QHash<QString, QString> keys;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                      "WHERE table_schema = current_schema() AND is_identity = 'YES'")))
            while (query.next())
                keys.insert(query.value(0).toString(), query.value(1).toString());
        found = perConnection.insert(db.connectionName(), keys);
    }
    return found->value(table.toLower());
}

} // namespace

SqlQuery::SqlQuery(const QSqlDatabase &db, const QString &sql)
    : m_db(SqlDialect::isPostgres(db) ? reconnectIfLost(db) : db)
    , m_query(db)
    , m_sql(sql)
{
    // PostgreSQL's driver streams a forward-only result row by row, and a second query on the
    // connection would cut it short; the data modules read while they read, as SQLite allows.
    m_query.setForwardOnly(!SqlDialect::isPostgres(db));
    QString prepared = sql;
    if (SqlDialect::isPostgres(db)) {
        static const QRegularExpression insertValues(
            QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)(?!.*\\bRETURNING\\b).*\\bVALUES\\b"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch insert = insertValues.match(sql);
        const QString key = insert.hasMatch() ? numberedKeyOf(db, insert.captured(1)) : QString();
        if (!key.isEmpty() && !sql.contains(QStringLiteral("ON CONFLICT"), Qt::CaseInsensitive)) {
            prepared += QStringLiteral(" RETURNING ") + key;
            m_returnsKey = true;
        }
    }
    if (!m_query.prepare(prepared))
        throw DbError(describeSqlError(m_query.lastError(), db));
}

QVariant SqlQuery::lastInsertId()
{
    if (!m_returnsKey)
        return m_query.lastInsertId();
    if (!m_key)
        m_key = m_query.next() ? m_query.value(0) : QVariant();
    return *m_key;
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
    if (SqlDialect::isPostgres(db)) {
        reconnectIfLost(db);
        // PostgreSQL prepares only queries and row changes: DDL, SET and transaction control
        // run as they are (they take no parameters).
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw DbError(describeSqlError(query.lastError(), db));
        return;
    }
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw DbError(describeSqlError(query.lastError(), db));
    checkBeforeExec(db, query);
    if (!query.exec())
        throw DbError(describeSqlError(query.lastError(), db));
}

namespace
{

// One writer at a time on the whole database, as SQLite's BEGIN IMMEDIATE gives: the data
// modules read, decide and write inside one transaction (next code, duplicate checks).
constexpr qint64 writerLockKey = 0x4b454c4d; // "KELM"

} // namespace

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (!SqlDialect::isPostgres(m_db)) {
        execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        m_open = true;
        return;
    }
    int &depth = postgresDepth()[m_db.connectionName()];
    if (depth == 0) {
        execSql(m_db, QStringLiteral("BEGIN"));
        try {
            SqlQuery(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(writerLockKey))
                .exec()
                .finish();
        } catch (...) {
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } else {
        execSql(m_db, QStringLiteral("SAVEPOINT kelm_%1").arg(depth));
    }
    m_savepoint = depth;
    ++depth;
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    QSqlQuery rollback(m_db);
    if (m_savepoint < 0) {
        rollback.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    if (m_savepoint == 0)
        rollback.exec(QStringLiteral("ROLLBACK"));
    else
        rollback.exec(QStringLiteral("ROLLBACK TO SAVEPOINT kelm_%1").arg(m_savepoint));
    postgresDepth()[m_db.connectionName()] = m_savepoint;
}

void Transaction::commit()
{
    if (m_savepoint > 0)
        execSql(m_db, QStringLiteral("RELEASE SAVEPOINT kelm_%1").arg(m_savepoint));
    else
        execSql(m_db, QStringLiteral("COMMIT"));
    m_open = false;
    if (m_savepoint >= 0)
        postgresDepth()[m_db.connectionName()] = m_savepoint;
}

void prepareServerSession(const QSqlDatabase &db)
{
    QSqlDatabase connection = db;
    // Sums of amounts come back as numeric: exact text rather than a double.
    connection.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A sector's database is held in the server's memory: a row reached through an index
    // costs about what a row read in sequence does, so the planner reaches one sheet's or one
    // year's items through the sheets instead of scanning every item (the default cost
    // supposes a spinning disk).
    // A wait for another workstation's lock (the writers' lock of Transaction, a row being
    // written) ends after the same time as on the file, with the "em uso" message, instead of
    // holding this workstation without limit.
    execSql(db, QStringLiteral("SELECT set_config('client_min_messages', 'warning', false), "
                               "set_config('random_page_cost', '1.1', false), "
                               "set_config('lock_timeout', '%1ms', false)")
                    .arg(Database::busyTimeout()));
    // "Now" in this workstation's time zone, as SQLite's 'localtime' gives it.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        // One round trip, where the driver's prepared statement takes three.
        try {
            PostgresRows setZone(db, QStringLiteral("SELECT set_config('TimeZone', :zona, false)"));
            setZone.bind(QStringLiteral("zona"), QString::fromLatin1(zone));
            setZone.next();
        } catch (const DbError &) {
            // A zone the server does not know leaves the server's own.
        }
    }
}

} // namespace kelm
