#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kelm
{

// A plain SQLite connection of its own to `file` (none of the live database's opening steps),
// removed on every way out. `readOnly` opens it without write access. Throws CopyError.
class FileConnection
{
public:
    explicit FileConnection(const QString &file, bool readOnly = false);
    ~FileConnection();
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace kelm
