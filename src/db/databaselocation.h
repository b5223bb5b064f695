#pragma once

#include <QString>

namespace kelm
{

// Where the system's database lives: the SQLite file of one workstation, or a database on a
// PostgreSQL server shared by several. The password is never part of the settings: libpq
// finds it (PGPASSWORD, ~/.pgpass or PGPASSFILE) or the desktop asks for it.
struct DatabaseLocation {
    enum class Engine { Sqlite, Postgresql };

    Engine engine = Engine::Sqlite;
    QString file; // SQLite
    QString host; // PostgreSQL
    int port = 5432;
    QString name;
    QString user;
    QString password; // in memory only, when a person typed it

    static DatabaseLocation sqliteFile(const QString &file);
    // "postgresql://user@host:port/name" (libpq's URI form; "postgres://" too). Raises DbError
    // with a Portuguese message when the text is not such an address.
    static DatabaseLocation fromUrl(const QString &url);

    bool isServer() const { return engine == Engine::Postgresql; }
    // The address without a password, for logs and the command line.
    QString url() const;
    // What the status bar shows: the file path, or "servidor:porta/nome".
    QString description() const;
};

} // namespace kelm
