#pragma once

#include "hr/hrdirectory.h"
#include "session/installsettings.h"

#include <QSqlDatabase>
#include <QString>

namespace kelm
{

// The keys a driver understands differ: FreeTDS speaks TDS to the Sybase-family production
// server; psqlODBC reaches a PostgreSQL copy of the view (tests, development).
enum class OdbcDialect { Tds, PostgreSql };

// PostgreSQL for a psqlODBC driver name or file ("PostgreSQL Unicode", ".../psqlodbcw.so"),
// TDS for anything else.
OdbcDialect odbcDialect(const QString &driver);

// The DSN-less connection string for the [rh] settings. A value holding ';', starting with
// '{' or with outer blanks is wrapped in braces where the driver removes them; a value
// holding "};" cannot be written for either driver.
QString odbcConnectionString(const RhSettings &settings);

// The HR view dbo.VW_SERVIDOR_JXN on the HR server, through Qt's ODBC driver. The
// connection is opened read-only on the first lookup and kept open; after a failure it is
// closed, so the next lookup connects again (a server restart or a dropped network link
// costs one failed lookup, not a restart of the application).
class OdbcHrDirectory : public HrDirectory
{
public:
    explicit OdbcHrDirectory(RhSettings settings);
    ~OdbcHrDirectory() override;
    OdbcHrDirectory(const OdbcHrDirectory &) = delete;
    OdbcHrDirectory &operator=(const OdbcHrDirectory &) = delete;

    std::optional<HrServidor> lookup(const QString &cpf) override;

    bool isOpen() const { return m_db.isOpen(); }

private:
    QSqlDatabase &connection();
    [[noreturn]] void fail(const QSqlError &error);

    RhSettings m_settings;
    QString m_connectionName;
    QSqlDatabase m_db;
};

} // namespace kelm
