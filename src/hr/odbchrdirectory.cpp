#include "hr/odbchrdirectory.h"

#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QUuid>

// Only the types and constants: the functions come from the driver manager Qt loaded.
#include <sql.h>
#include <sqlext.h>

namespace kelm
{

namespace
{

const QString lookupSql = QStringLiteral("select * \nfrom dbo.VW_SERVIDOR_JXN\nwhere num_cpf_pessoa = :cpf");

// Both drivers end a braced value at the first "};" and keep a '}' inside it as it is
// (neither undoes the "}}" of the ODBC rules), so braces go only where a value needs them:
// a ';', a leading '{' or outer blanks.
QString odbcValue(const QString &value)
{
    const bool plain = value == value.trimmed() && !value.contains(u';') && !value.startsWith(u'{');
    return plain ? value : u'{' + value + u'}';
}

class ConnectionString
{
public:
    // `braces`: whether the driver removes braces around this key's value.
    void add(const QString &key, const QString &value, bool braces = true)
    {
        if (!value.isEmpty())
            m_parts.append(key + u'=' + (braces ? odbcValue(value) : value));
    }
    void add(const QString &key, int value)
    {
        if (value > 0)
            m_parts.append(key + u'=' + QString::number(value));
    }
    void addRaw(const QString &part) { m_parts.append(part); }
    QString text() const { return m_parts.join(u';'); }

private:
    QStringList m_parts;
};

using SetStmtAttr = SQLRETURN (*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);

// The driver manager is already in the process (Qt's ODBC plugin links it); loading it
// again by name only takes another reference.
SetStmtAttr resolveSetStmtAttr()
{
#if defined(Q_OS_WIN)
    QLibrary library(QStringLiteral("odbc32"));
#elif defined(Q_OS_MACOS)
    QLibrary library(QStringLiteral("iodbc"), 2);
#else
    QLibrary library(QStringLiteral("odbc"), 2);
#endif
    return reinterpret_cast<SetStmtAttr>(library.resolve("SQLSetStmtAttr"));
}

// Qt's ODBC driver has no option for the query timeout (a statement attribute), so it is
// set on the prepared statement's handle before it runs. A driver that refuses it runs the
// query without a limit.
void setQueryTimeout(const QSqlQuery &query, int seconds)
{
    static const SetStmtAttr setStmtAttr = resolveSetStmtAttr();
    const QVariant handle = query.result()->handle();
    if (!setStmtAttr || handle.metaType() != QMetaType::fromType<SQLHANDLE>()) {
        qWarning("HR lookup: the ODBC query timeout cannot be set");
        return;
    }
    const SQLHANDLE statement = *static_cast<const SQLHANDLE *>(handle.constData());
    const SQLRETURN result =
        setStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(result))
        qWarning("HR lookup: the ODBC driver refused the query timeout");
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

} // namespace

OdbcDialect odbcDialect(const QString &driver)
{
    return driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive) ||
                   driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive)
               ? OdbcDialect::PostgreSql
               : OdbcDialect::Tds;
}

QString odbcConnectionString(const RhSettings &settings)
{
    // psqlODBC removes braces only around the password; FreeTDS around every value.
    const bool tds = odbcDialect(settings.driver) == OdbcDialect::Tds;
    ConnectionString text;
    text.addRaw(QStringLiteral("DRIVER={") + settings.driver + u'}');
    text.add(QStringLiteral("SERVER"), settings.servidor, tds);
    text.add(QStringLiteral("PORT"), settings.porta);
    text.add(QStringLiteral("DATABASE"), settings.banco, tds);
    text.add(QStringLiteral("UID"), settings.usuario, tds);
    text.add(QStringLiteral("PWD"), settings.senha);
    if (tds) {
        text.add(QStringLiteral("TDS_Version"), settings.tdsVersion);
        text.add(QStringLiteral("ClientCharset"), settings.charset);
        text.add(QStringLiteral("PacketSize"), settings.tamanhoPacote);
    } else {
        // The driver refuses writes itself, and writes no log files next to the program.
        text.addRaw(QStringLiteral("ReadOnly=1"));
        text.addRaw(QStringLiteral("CommLog=0"));
        text.addRaw(QStringLiteral("Debug=0"));
    }
    return text.text();
}

OdbcHrDirectory::OdbcHrDirectory(RhSettings settings)
    : m_settings(std::move(settings))
    , m_connectionName(QStringLiteral("kelm-rh-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_db(QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName))
{
}

OdbcHrDirectory::~OdbcHrDirectory()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase &OdbcHrDirectory::connection()
{
    if (m_db.isOpen())
        return m_db;
    m_db.setDatabaseName(odbcConnectionString(m_settings));
    QStringList options{QStringLiteral("SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"),
                        QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY")};
    if (m_settings.tempoLimiteConexao > 0)
        options.append(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(m_settings.tempoLimiteConexao));
    m_db.setConnectOptions(options.join(u';'));
    if (!m_db.open())
        fail(m_db.lastError());
    return m_db;
}

void OdbcHrDirectory::fail(const QSqlError &error)
{
    m_db.close();
    throw HrUnavailable(errorText(error));
}

std::optional<HrServidor> OdbcHrDirectory::lookup(const QString &cpf)
{
    QSqlDatabase &db = connection();
    QSqlError error;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.prepare(lookupSql)) {
            setQueryTimeout(query, m_settings.tempoLimiteConsulta);
            query.bindValue(QStringLiteral(":cpf"), cpf);
            if (query.exec()) {
                if (query.next())
                    return hrServidorFromRecord(query.record());
                if (!query.lastError().isValid())
                    return std::nullopt;
            }
        }
        error = query.lastError();
    }
    fail(error);
}

} // namespace kelm
