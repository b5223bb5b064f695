#pragma once

#include "db/databaselocation.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace kelm
{

// The one connection to the system's database: the SQLite file, opened in WAL mode with a
// busy timeout so that other copies of the application can use the same file at the same
// time, or a database on a PostgreSQL server that several workstations share.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // "<dataDir>/database/kelm.db".
    static QString pathInDataFolder(const QString &dataDir);

    // Opens an existing file. A file that is not this system's database, or is damaged,
    // raises NotKelmDatabase and is left exactly as it was.
    static std::unique_ptr<Database> open(const QString &file);
    // Creates a new database (base tables, upgrade, seed rows), readable by its owner only.
    // Refuses to replace an existing file.
    static std::unique_ptr<Database> create(const QString &file);
    // Opens the file, creating it first when it does not exist.
    static std::unique_ptr<Database> openOrCreate(const QString &file, bool *created = nullptr);

    // The same for either engine. On a server the database itself exists already (createdb,
    // README); create() fills an empty one with the schema, all or nothing, and refuses a
    // database that holds tables. A server that asks for a password libpq cannot find
    // raises PasswordRequired.
    static std::unique_ptr<Database> open(const DatabaseLocation &location);
    static std::unique_ptr<Database> create(const DatabaseLocation &location);
    static std::unique_ptr<Database> openOrCreate(const DatabaseLocation &location, bool *created = nullptr);

    // A connection to the database whatever it holds, without any check or upgrade: the target
    // of a copy (which checks itself that it is empty) or of a restore that replaces it.
    static std::unique_ptr<Database> connectOnly(const DatabaseLocation &location);

    // How long a statement waits for another program's lock before it gives up (15 s).
    // Tests of a locked file shorten it; connections opened afterwards use the new value.
    static void setBusyTimeout(int milliseconds);
    // The same limit for a wait on a lock on the server (another workstation's write).
    static int busyTimeout();

    QSqlDatabase connection() const;
    // The SQLite file; empty for a database on a server.
    const QString &fileName() const { return m_location.file; }
    const DatabaseLocation &location() const { return m_location; }
    bool isServer() const { return m_location.isServer(); }

    // "Now" comes from the database engine, in local time, to the second. Tests may pin it.
    QDateTime now() const;
    void pinClock(const QDateTime &moment) { m_pinnedNow = moment; }
    void unpinClock() { m_pinnedNow.reset(); }

    // Closes and reopens the connection (backup and restore work on a closed file).
    void close();
    void reopen();
    bool isOpen() const;

private:
    explicit Database(DatabaseLocation location);
    void connect();
    void connectServer();
    static std::unique_ptr<Database> openServer(const DatabaseLocation &location);
    static std::unique_ptr<Database> createServer(const DatabaseLocation &location);

    DatabaseLocation m_location;
    QString m_connectionName;
    std::optional<QDateTime> m_pinnedNow;
};

} // namespace kelm
