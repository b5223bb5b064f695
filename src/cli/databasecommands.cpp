#include "backup/databasecheck.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/integrity.h"
#include "db/upgrade.h"
#include "session/tdmprincipal.h"

#include <QDir>

namespace kelm::cli
{

int runInit(const Context &context)
{
    QCommandLineParser parser;
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Cria um banco de dados novo em <pasta de dados>/database/kelm.db, ou as "
                           "tabelas num banco vazio de um servidor (--database). Um banco existente "
                           "nunca é substituído."),
            exitCode))
        return exitCode;
    DatabaseLocation location;
    try {
        location = databaseLocation(context);
        Database::create(location);
    } catch (const DbError &error) {
        printErr(error.message());
        return Refused;
    }
    printOut(QStringLiteral("Banco de dados criado: %1").arg(location.description()));
    printOut(
        QStringLiteral("Entre como \"administrador\" com a senha em branco; uma senha nova será pedida."));
    return Ok;
}

int runUpgrade(const Context &context)
{
    QCommandLineParser parser;
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Atualiza a estrutura e os dados básicos de um banco de dados "
                                     "existente. Repetir não altera nada."),
                      exitCode))
        return exitCode;
    try {
        auto database = Database::open(databaseLocation(context));
        const QStringList changes = upgradeDatabase(database->connection());
        if (changes.isEmpty())
            printOut(QStringLiteral("O banco de dados já está atualizado."));
        for (const QString &change : changes)
            printOut(change);
    } catch (const DbError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

int runCheckDatabase(const Context &context)
{
    QCommandLineParser parser;
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Lê todas as páginas do banco de dados e diz se ele está íntegro. "
                                     "Não altera nada.\nSaída 0: íntegro; 1: danificado ou ilegível."),
                      exitCode))
        return exitCode;
    const QString file = Database::pathInDataFolder(context.dataFolder);
    try {
        const DatabaseLocation location = databaseLocation(context);
        if (location.isServer()) {
            const QString foreign = foreignObjectsMessage(Database::open(location)->connection());
            if (!foreign.isEmpty())
                printErr(foreign);
            printErr(QStringLiteral("A verificação lê o arquivo SQLite; o banco %1 fica num servidor "
                                    "PostgreSQL, que cuida da própria integridade.")
                         .arg(location.description()));
            return Refused;
        }
        auto database = Database::open(file);
        verifyDatabaseIntegrity(database->connection(), database->fileName());
        const QString foreign = foreignObjectsMessage(database->connection());
        if (!foreign.isEmpty()) {
            printErr(foreign);
            return Refused;
        }
    } catch (const DbError &error) {
        printErr(error.message());
        return Refused;
    }
    printOut(databaseSoundMessage(file));
    return Ok;
}

} // namespace kelm::cli
