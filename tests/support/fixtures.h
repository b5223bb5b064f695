#pragma once

#include "session/tdmprincipal.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kelm::test
{

// A throw-away data folder with a fresh database in it.
class TempDataFolder
{
public:
    TempDataFolder();
    QString path() const { return m_dir.path(); }
    QString databaseFile() const;

    // A new database, opened by the main data module.
    std::unique_ptr<TdmPrincipal> createDatabase() const;

private:
    QTemporaryDir m_dir;
};

// Writes a database of the shape the first releases had: the base tables only (none of
// the later tables or columns), the old register-type names "SERVIDOR", "SERVIDOR - AJUDA
// DE CUSTO", "BOLSISTA", "SERVIDOR BOLSISTA", "RESIDENTE", payment form "01" with another
// short text, and user "ADMINISTRADOR" with the empty password.
void writeOldShapeDatabase(const QString &file);

// Runs `body` on a plain SQLite connection to `file` (no upgrade, no checks).
void withRawConnection(const QString &file, const std::function<void(QSqlDatabase &)> &body);

// Writes garbage over the first page of the audit trail's table in a closed database file (its
// WAL folded in first): the header and the schema stay readable, a full reading finds the damage.
void damageAuditTable(const QString &file);

// The audit trail in writing order, one "user | event" text per row.
QStringList auditRows(TdmPrincipal &dm);

} // namespace kelm::test
