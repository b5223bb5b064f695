#include "backup/fileconnection.h"

#include "backup/databasecopy.h"
#include "db/sqlquery.h"

#include <QDir>
#include <QSqlError>
#include <QUuid>

namespace kelm
{

FileConnection::FileConnection(const QString &file, bool readOnly)
    : m_name(QStringLiteral("kelm-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw CopyError(QStringLiteral("Não foi possível abrir \"%1\" (%2).")
                            .arg(QDir::toNativeSeparators(file), describeSqlError(db.lastError(), db)));
}

FileConnection::~FileConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace kelm
