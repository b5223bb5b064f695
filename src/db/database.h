#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace kelm
{

// The one connection to the system's SQLite file. Opened in WAL mode with a busy timeout
// so that other copies of the application can use the same file at the same time.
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

    // How long a statement waits for another program's lock before it gives up (15 s).
    // Tests of a locked file shorten it; connections opened afterwards use the new value.
    static void setBusyTimeout(int milliseconds);

    QSqlDatabase connection() const;
    const QString &fileName() const { return m_file; }

    // "Now" comes from the database engine, in local time, to the second. Tests may pin it.
    QDateTime now() const;
    void pinClock(const QDateTime &moment) { m_pinnedNow = moment; }
    void unpinClock() { m_pinnedNow.reset(); }

    // Closes and reopens the connection (backup and restore work on a closed file).
    void close();
    void reopen();
    bool isOpen() const;

private:
    explicit Database(QString file);
    void connect();

    QString m_file;
    QString m_connectionName;
    std::optional<QDateTime> m_pinnedNow;
};

} // namespace kelm
