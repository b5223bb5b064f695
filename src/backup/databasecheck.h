#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kelm
{

class Database;
class Interaction;

inline const QString kDatabaseCheckProgressText =
    QStringLiteral("Aguarde enquanto todas as páginas do banco de dados são lidas.");

// "O banco de dados "<file>" foi lido por inteiro e está íntegro."
QString databaseSoundMessage(const QString &databaseFile);

// The warning about schema objects the system did not make (foreignschema.h) in the database
// of `db`; empty when it has none.
QString foreignObjectsMessage(const QSqlDatabase &db);

// Ferramentas / "Verificar banco de dados" and `kelm-cli check-database`: reads every page of
// the open database, then tells whether it is sound or damaged, or holds objects the system
// did not make (a server database: those only). Writes nothing.
bool checkDatabase(Database &db, Interaction &ui);

} // namespace kelm
