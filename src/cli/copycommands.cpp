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
    try {
        TdmPrincipal dm(Database::open(Database::pathInDataFolder(context.dataFolder)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        CliInteraction ui(parser.isSet(YesOption));
        return restoreBackup(dm, QDir::current().absoluteFilePath(positional.at(0)), ui) ? Ok : Refused;
    } catch (const KelmError &error) {
        printErr(error.message());
    }
    return Refused;
}

} // namespace kelm::cli
