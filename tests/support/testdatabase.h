#pragma once

// The test switch KELM_TEST_DATABASE=postgresql: every TempDataFolder then gets a database of
// its own on the PostgreSQL server that scripts/pg-test-server.sh starts (KELM_TEST_PG_*
// variables), named in the folder's kelm.ini, and dropped afterwards.
//
// Building the schema and seed rows statement by statement takes far longer on a server than
// copying a database, so it is built once per test program into a template database and each
// test's database is a copy of it (CREATE DATABASE ... TEMPLATE). Names are unique per process,
// so test programs running in parallel never share a database.

#include "db/databaselocation.h"

#include <QString>

namespace kelm::test
{

// True when the suite runs against PostgreSQL.
bool testingOnPostgres();

// Why a test that is about the SQLite file itself does not run on PostgreSQL.
#define KELM_SKIP_ON_POSTGRES(reason)                                                                        \
    do {                                                                                                     \
        if (::kelm::test::testingOnPostgres())                                                               \
            QSKIP(reason);                                                                                   \
    } while (false)

// "DROP TABLE name": on the server with CASCADE, since there the views and keys that use the
// table would otherwise keep it (tests that break a database on purpose).
QString dropTableStatement(const QString &table);

// A database of its own on the test server, dropped (with its connections) on destruction.
// Raises std::runtime_error when the server is not reachable.
class PgTestDatabase
{
public:
    // Empty: as `createdb` leaves it (for init, copies, refusals). Filled: schema and seed rows,
    // the same as Database::create() writes into an empty one.
    enum class Contents { Empty, Filled };

    explicit PgTestDatabase(Contents contents = Contents::Empty);
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    const DatabaseLocation &location() const { return m_location; }
    // "postgresql://kelm@127.0.0.1:port/name", for --database.
    QString url() const { return m_location.url(); }
    // Runs one statement as the server's owner account (psql-like, for checks).
    QStringList queryColumn(const QString &sql) const;

private:
    DatabaseLocation m_location;
};

} // namespace kelm::test
