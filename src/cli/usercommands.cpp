#include "cli/command.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "session/tdmprincipal.h"
#include "session/users.h"

namespace kelm::cli
{

int runUser(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(
        QStringLiteral("reset-password"),
        QStringLiteral("grava a senha em branco; a próxima entrada exige uma senha nova"));
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("identificador do usuário"));
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Recuperação de senha perdida, para quem administra o arquivo do banco de dados.\n"
                           "Grava a senha em branco do usuário e registra o evento no histórico."),
            exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2 || positional.at(0) != QStringLiteral("reset-password")) {
        printErr(QStringLiteral("Uso: kelm-cli user reset-password ID"));
        return BadInput;
    }
    const QString id = positional.at(1).trimmed();
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        // The new password and its event are committed together or not at all.
        Transaction transaction(dm.connection());
        UserRegister(dm.connection()).resetPassword(id);
        // Whoever can run this holds the database file; the operating-system account is the
        // only identity there is to record.
        const QString account = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
        dm.RegistraEvento(
            QStringLiteral("Senha redefinida pela linha de comando; Usuário: %1; Conta do sistema: %2;")
                .arg(id, account),
            QStringLiteral("kelm-cli"));
        transaction.commit();
    } catch (const DbError &error) {
        printErr(error.message());
        return Refused;
    }
    printOut(QStringLiteral("Senha do usuário \"%1\" redefinida: na próxima entrada, com a senha em branco, "
                            "uma senha nova será pedida.")
                 .arg(id));
    return Ok;
}

} // namespace kelm::cli
