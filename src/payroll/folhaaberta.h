#pragma once

#include "db/dberror.h"

#include <QSqlDatabase>

namespace kelm
{

// A write to the items of a sheet that is closed (paid) or gone. A closed sheet changes only by
// being reopened, which administrators do.
class FolhaFechada : public DbError
{
public:
    using DbError::DbError;
};

// Every writer of a sheet's items (the item pages, the import, the copy into a duplicated sheet,
// the calculation) calls this inside its own write transaction, after which no other workstation
// can close the sheet until the write is committed: a closing committed a moment earlier is seen
// here. Throws FolhaFechada when the sheet is closed or does not exist.
void exigirFolhaAberta(const QSqlDatabase &db, int codFolha);

} // namespace kelm
