#include "db/integrity.h"

#include "db/dberror.h"
#include "db/sqlitecursor.h"
#include "db/sqlitefailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kelm
{

namespace
{

quint32 bigEndian(const QByteArray &bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<quint8>(bytes.at(offset + i));
    return value;
}

// Calls the caller's function every so many steps of SQLite's virtual machine; never interrupts.
class StillWorkingCalls
{
public:
    StillWorkingCalls(sqlite3 *handle, const std::function<void()> &call)
        : m_handle(handle)
        , m_call(call)
    {
        if (m_call)
            sqlite3_progress_handler(m_handle, 200000, &StillWorkingCalls::step, this);
    }
    ~StillWorkingCalls()
    {
        if (m_call)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    StillWorkingCalls(const StillWorkingCalls &) = delete;
    StillWorkingCalls &operator=(const StillWorkingCalls &) = delete;

private:
    static int step(void *self)
    {
        static_cast<StillWorkingCalls *>(self)->m_call();
        return 0;
    }

    sqlite3 *m_handle;
    const std::function<void()> &m_call;
};

} // namespace

bool sqliteFileIsCutShort(const QString &file)
{
    // The database header's layout is fixed by SQLite's file format: magic text, page size at
    // offset 16, change counter at 24, page count at 28, valid when the counter at 92 matches.
    // Changes waiting in a WAL, or a transaction to roll back from a journal, may still complete
    // or restore the file when SQLite opens it.
    for (const QString &beside : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        const QFileInfo pending(file + beside);
        if (pending.exists() && pending.size() > 0)
            return false;
    }
    QFile database(file);
    if (!database.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = database.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false; // not an SQLite file at all: the schema reading says so
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pageCount = bigEndian(header, 28, 4);
    const bool countIsValid = pageCount > 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    if (!countIsValid || pageSize < 512)
        return false;
    return database.size() < qint64(pageSize) * qint64(pageCount);
}

void verifyDatabaseIntegrity(const QSqlDatabase &db, const QString &file,
                             const std::function<void()> &stillWorking)
{
    const StillWorkingCalls calls(sqliteHandle(db), stillWorking);
    QSqlQuery check(db);
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        bool ok = false;
        const int code = check.lastError().nativeErrorCode().toInt(&ok);
        logSqliteDetail(ok ? code : -1, check.lastError().databaseText(), file);
        if (ok && classifySqliteCode(code) != SqliteFailure::Damaged)
            throw DbError(sqliteFailureMessage(code, file));
        throw NotKelmDatabase(sqliteFailureMessage(SQLITE_CORRUPT, file));
    }
    if (!check.next() || check.value(0).toString() != QStringLiteral("ok")) {
        // The check's own report is English and may quote the file's bytes: log only.
        logSqliteDetail(SQLITE_CORRUPT, check.value(0).toString(), file);
        throw NotKelmDatabase(sqliteFailureMessage(SQLITE_CORRUPT, file));
    }
}

} // namespace kelm
