#pragma once

#include <QString>

namespace kelm
{

// What a failed SQLite call means for the person using the file.
enum class SqliteFailure {
    Locked,       // another program holds the file
    NoPermission, // the file or its folder may not be written
    Damaged,      // the file is not intact
    DiskFull,
    DiskError,
    Constraint, // a write refused by a rule of the data
    Other,
};

// From an SQLite result code (primary or extended).
SqliteFailure classifySqliteCode(int code);

// "programa (processo N)" for a process that holds a lock on the database file or on its WAL
// index; empty when none can be seen.
QString lockHolderOf(const QString &databaseFile);

// "programa (processo N)" for another process that has the database open at all (reading
// included); empty when none can be seen. Locks of this process do not count.
QString openerOf(const QString &databaseFile);

// The Portuguese message for a failure on `databaseFile` (may be empty). Says only what is
// known: locked (and by which program), no permission (and where), damaged, disk full; for
// these SQLite's English `detail` stays out. Any other failure (a constraint, a trigger's
// refusal, a fault of the program) keeps "Erro no banco de dados: " + `detail`.
QString sqliteFailureMessage(int code, const QString &databaseFile, const QString &detail = {});

// Keeps SQLite's own English text for whoever supports the installation
// (QT_LOGGING_RULES="kelm.db.info=true"); it never reaches a message.
void logSqliteDetail(int code, const QString &detail, const QString &databaseFile);
// The same for the PostgreSQL server's whole text (SQLSTATE, statement echo and caret).
void logServerDetail(const QString &state, const QString &detail, const QString &server);

} // namespace kelm
