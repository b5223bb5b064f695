#pragma once

#include "session/tdmprincipal.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kelm::test
{

// A throw-away data folder with a fresh database in it. Under KELM_TEST_DATABASE=postgresql
// the database is one of its own on the test server, named in the folder's kelm.ini ([banco])
// so that the command line and the windows find it as a workstation would. The server database
// is made on first use: a copy of the filled template for createDatabase(), else an empty one
// (as `createdb` leaves it) as soon as the folder's path or database is asked for.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    QString path() const;
    QString databaseFile() const;
    // The file, or the database on the server.
    DatabaseLocation location() const;

    // A new database, opened by the main data module.
    std::unique_ptr<TdmPrincipal> createDatabase() const;

private:
    void makeServerDatabase(PgTestDatabase::Contents contents) const;
    void ensureServerDatabase() const;

    QTemporaryDir m_dir;
    mutable std::unique_ptr<PgTestDatabase> m_server;
};

// Writes a database of the shape the first releases had: the base tables only (none of
// the later tables or columns), the old register-type names "SERVIDOR", "SERVIDOR - AJUDA
// DE CUSTO", "BOLSISTA", "SERVIDOR BOLSISTA", "RESIDENTE", payment form "01" with another
// short text, and user "ADMINISTRADOR" with the empty password.
void writeOldShapeDatabase(const QString &file);

// Runs `body` on a plain SQLite connection to `file` (no upgrade, no checks); for the database
// file of a TempDataFolder on PostgreSQL, on a plain connection to its server database.
void withRawConnection(const QString &file, const std::function<void(QSqlDatabase &)> &body);

// Writes garbage over the first page of the audit trail's table in a closed database file (its
// WAL folded in first): the header and the schema stay readable, a full reading finds the damage.
void damageAuditTable(const QString &file);

// The audit trail in writing order, one "user | event" text per row.
QStringList auditRows(TdmPrincipal &dm);

} // namespace kelm::test
