#pragma once

#include "common/kelmerror.h"

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace kelm
{

// A failure of the database layer. Callers that speak to a person show `message()`;
// the operation that raised it has written nothing it could not roll back.
class DbError : public KelmError
{
public:
    using KelmError::KelmError;
};

// Thrown when a file exists but cannot be used as this system's database. The file is
// left as it was.
class NotKelmDatabase : public DbError
{
public:
    using DbError::DbError;
};

// The PostgreSQL server asks for a password that neither PGPASSWORD nor the password file
// holds, or refused the one given. The desktop asks the person and tries again.
class PasswordRequired : public DbError
{
public:
    using DbError::DbError;
};

} // namespace kelm
