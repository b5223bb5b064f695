// kelm-cli copy-database --to DESTINO | restore ARQUIVO
#include "backup/databasecopy.h"
#include "backup/restore.h"
#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QTemporaryDir>

namespace kelm::cli
{

namespace
{

const QString ToOption = QStringLiteral("to");
const QString YesOption = QStringLiteral("yes");

bool isServerUrl(const QString &target)
{
    return target.startsWith(QStringLiteral("postgresql://")) ||
           target.startsWith(QStringLiteral("postgres://"));
}

// The current database does not open, so its users cannot be asked: the administrator logs in
// against the users of the backup being restored. A server's archive holds no file to ask; there
// the server's own log-in (the database role, which owns every table) is the authority.
int restoreOverUnopenable(const DatabaseLocation &location, const QString &archive,
                          const QCommandLineParser &parser)
{
    CliInteraction ui(parser.isSet(YesOption));
    QTemporaryDir work;
    if (!work.isValid())
        throw DbError(
            QStringLiteral("Não foi possível criar uma pasta temporária (%1).").arg(work.errorString()));
    QString user;
    {
        std::unique_ptr<Database> archived = openArchivedDatabase(archive, work.path());
        if (archived) {
            TdmPrincipal fromBackup(std::move(archived));
            int exitCode = Ok;
            if (!authenticate(fromBackup, parser, exitCode))
                return exitCode;
            if (!checkAccess(fromBackup.nivelAcessoAtual(), GuardedOperation::RestaurarBackup, ui))
                return Refused;
            user = fromBackup.usuarioAtual();
            printErr(QStringLiteral("O administrador foi conferido nos usuários da cópia de segurança."));
        } else if (location.isServer()) {
            user = location.user;
        }
    }
    return restoreInPlaceOfUnopenable(location, archive, user, ui) ? Ok : Refused;
}

} // namespace

int runCopyDatabase(const Context &context)
{
    QCommandLineParser parser;
    parser.addOption(
        {ToOption,
         QStringLiteral("Destino: o caminho de um arquivo SQLite novo ou vazio, ou o endereço de "
                        "um banco de dados vazio num servidor (postgresql://usuario@servidor:porta/nome)."),
         QStringLiteral("DESTINO")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Copia o banco de dados inteiro para um banco vazio, conferindo depois o "
                           "número de linhas e as somas de cada tabela. Um destino que já contém "
                           "dados é recusado. Só administradores.\n"
                           "Uso: kelm-cli copy-database --to DESTINO --user ID"),
            exitCode))
        return exitCode;
    const QString target = parser.value(ToOption).trimmed();
    if (target.isEmpty() || !parser.positionalArguments().isEmpty()) {
        printErr(QStringLiteral("Uso: kelm-cli copy-database --to DESTINO --user ID"));
        return BadInput;
    }
    try {
        const DatabaseLocation destination =
            isServerUrl(target) ? DatabaseLocation::fromUrl(target)
                                : DatabaseLocation::sqliteFile(QDir::current().absoluteFilePath(target));
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        CliInteraction ui;
        if (!checkAccess(dm.nivelAcessoAtual(), GuardedOperation::CopiarBanco, ui))
            return Refused;
        const QString where =
            destination.isServer() ? destination.url() : QDir::toNativeSeparators(destination.file);
        // Recorded first, so the copy holds its own event and equals the source row for row.
        const QString event = QStringLiteral("CÓPIA do banco de dados para %1;").arg(where);
        dm.RegistraEvento(event, dm.usuarioAtual());
        QList<TableFigures> figures;
        try {
            figures = copyDatabase(dm.connection(), destination, ui);
        } catch (const CopyError &) {
            dm.RegistraEvento(event + QStringLiteral(" não concluída;"), dm.usuarioAtual());
            throw;
        }
        qint64 rows = 0;
        for (const TableFigures &table : figures)
            rows += table.rows;
        printOut(QStringLiteral("Banco de dados copiado para \"%1\": %2 tabela(s), %3 linha(s), conferidas.")
                     .arg(where)
                     .arg(figures.size())
                     .arg(rows));
        return Ok;
    } catch (const KelmError &error) {
        printErr(error.message());
    }
    return Refused;
}

int runRestore(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("ARQUIVO"), QStringLiteral("A cópia de segurança (.zip)."));
    parser.addOption({YesOption, QStringLiteral("Responde \"sim\" à confirmação.")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Restaura uma cópia de segurança no lugar do banco de dados, que é guardado "
                           "ao lado dele. Só administradores, com o KELM fechado nos outros "
                           "computadores.\n"
                           "Uso: kelm-cli restore ARQUIVO --user ID [--yes]"),
            exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        printErr(QStringLiteral("Uso: kelm-cli restore ARQUIVO --user ID [--yes]"));
        return BadInput;
    }
    const QString archive = QDir::current().absoluteFilePath(positional.at(0));
    try {
        const DatabaseLocation location = databaseLocation(context);
        std::unique_ptr<Database> current;
        try {
            current = Database::open(location);
        } catch (const NotKelmDatabase &reason) {
            // That is when people restore: a damaged file, a server database without the tables.
            printErr(reason.message());
            return restoreOverUnopenable(location, archive, parser);
        }
        TdmPrincipal dm(std::move(current));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        CliInteraction ui(parser.isSet(YesOption));
        return restoreBackup(dm, archive, ui) ? Ok : Refused;
    } catch (const KelmError &error) {
        printErr(error.message());
    }
    return Refused;
}

} // namespace kelm::cli
