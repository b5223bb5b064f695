#pragma once

#include "fixtures.h"
#include "session/tdmprincipal.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QFile>
#include <memory>

// A backup copies the SQLite file; a server's database is backed up on the server. Called
// from initTestCase() (a skip leaves the function that calls it).
#define KELM_BACKUP_TESTS_ON_THE_FILE_ONLY()                                                                 \
    KELM_SKIP_ON_POSTGRES("the backup copies the SQLite file; a server database is backed up on the server")

namespace kelm::test
{

// The set-up the backup tests share: each test function starts from a fresh data folder.
class BackupFixture
{
protected:
    // A new data folder with a new database, open in m_dm.
    TdmPrincipal &freshDatabase()
    {
        m_dm.reset();
        m_folder = std::make_unique<TempDataFolder>();
        m_dm = m_folder->createDatabase();
        return *m_dm;
    }

    // A file's bytes; "<missing>" for one that cannot be read, so that a comparison shows it.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

} // namespace kelm::test
