#pragma once

#include <QString>

namespace kelm
{

class Database;
class Interaction;

inline const QString kDatabaseCheckProgressText =
    QStringLiteral("Aguarde enquanto todas as páginas do banco de dados são lidas.");

// "O banco de dados "<file>" foi lido por inteiro e está íntegro."
QString databaseSoundMessage(const QString &databaseFile);

// Ferramentas / "Verificar banco de dados" and `kelm-cli check-database`: reads every page of
// the open database, then tells whether it is sound or damaged. Writes nothing.
bool checkDatabase(Database &db, Interaction &ui);

} // namespace kelm
