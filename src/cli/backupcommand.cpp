#include "backup/backup.h"
#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "session/installsettings.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>

namespace kelm::cli
{

namespace
{

const QString SecondFolderOption = QStringLiteral("segunda-pasta");

} // namespace

int runBackup(const Context &context)
{
    QCommandLineParser parser;
    parser.addOption({SecondFolderOption,
                      QStringLiteral("Pasta que recebe também uma cópia do arquivo (rede, pen drive); "
                                     "sem a opção, a do kelm.ini ([backup] segunda_pasta)."),
                      QStringLiteral("PASTA")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Grava a cópia de segurança do dia (KELM_BACKUP_AAAA-MM-DD.zip na pasta do banco "
                           "de dados) e a confere; com uma segunda pasta, copia o arquivo para ela e "
                           "compara as duas cópias byte a byte.\n"
                           "Saída 0: tudo gravado e conferido; 1: o backup ou a cópia na segunda pasta "
                           "falhou (o backup conferido é mantido).\n"
                           "Uso: kelm-cli backup [--segunda-pasta PASTA] --user ID"),
            exitCode))
        return exitCode;
    if (!parser.positionalArguments().isEmpty()) {
        printErr(QStringLiteral("Uso: kelm-cli backup [--segunda-pasta PASTA] --user ID"));
        return BadInput;
    }
    BackupPlaces places;
    places.serverArchiveFolder = QFileInfo(Database::pathInDataFolder(context.dataFolder)).absolutePath();
    places.secondFolder = parser.isSet(SecondFolderOption)
                              ? parser.value(SecondFolderOption).trimmed()
                              : InstallSettings::read(context.dataFolder).backup.segundaPasta;
    if (!places.secondFolder.isEmpty())
        places.secondFolder =
            QDir::current().absoluteFilePath(QDir::fromNativeSeparators(places.secondFolder));
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        CliInteraction ui;
        BackupCopies copies;
        try {
            copies = makeBackup(dm.database(), ui, places, SessionAudit(dm));
        } catch (const BackupError &error) {
            ui.error(backupFailedMessage(error.message()));
            return Refused;
        }
        reportBackup(copies, ui);
        printOut(QDir::toNativeSeparators(copies.archive));
        if (!copies.secondCopy.isEmpty())
            printOut(QDir::toNativeSeparators(copies.secondCopy));
        return copies.secondCopyFailure.isEmpty() ? Ok : Refused;
    } catch (const DbError &error) {
        printErr(error.message());
    }
    return Refused;
}

} // namespace kelm::cli
