#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "common/kelmerror.h"
#include "db/database.h"
#include "migration/accessmigration.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

namespace kelm::cli
{

int runMigrate(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("ARQUIVO.mdb"),
                                 QStringLiteral("o banco de dados do sistema anterior (database\\kelm.mdb)"));
    parser.addOption(
        {QStringLiteral("senha-banco"),
         QStringLiteral("senha do banco de dados Access (sem ela, a senha de sempre do sistema)"),
         QStringLiteral("SENHA")});
    parser.addOption({QStringLiteral("relatorio"),
                      QStringLiteral("grava também o relatório neste arquivo de texto"),
                      QStringLiteral("ARQUIVO")});
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Cria o banco de dados da pasta de dados a partir do banco do sistema "
                                     "anterior, que é apenas lido. Um banco existente nunca é substituído."),
                      exitCode))
        return exitCode;
    if (parser.positionalArguments().size() != 1) {
        printErr(QStringLiteral("Informe o arquivo .mdb do sistema anterior.\n\n") + parser.helpText());
        return BadInput;
    }
    const QString source = parser.positionalArguments().constFirst();
    const QString password = parser.isSet(QStringLiteral("senha-banco"))
                                 ? parser.value(QStringLiteral("senha-banco"))
                                 : defaultAccessPassword();
    const QString target = Database::pathInDataFolder(context.dataFolder);
    try {
        if (databaseLocation(context).isServer()) {
            printErr(QStringLiteral("A migração grava o arquivo SQLite da pasta de dados; para um servidor, "
                                    "migre numa pasta de dados sem [banco] e copie o banco depois."));
            return Refused;
        }
        CliInteraction ui;
        const MigrationReport report = migrateAccessDatabase(source, target, password, ui);
        const QString text = report.toText();
        printOut(text);
        if (parser.isSet(QStringLiteral("relatorio"))) {
            const QString reportFile = parser.value(QStringLiteral("relatorio"));
            QSaveFile file(reportFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
                printErr(QStringLiteral("O banco foi criado, mas o relatório não pôde ser gravado em \"%1\".")
                             .arg(QDir::toNativeSeparators(reportFile)));
                return Refused;
            }
            // The refused rows whole, beside the report too.
            if (!report.refusedRows.isEmpty()) {
                const QFileInfo info(reportFile);
                const QString csv =
                    info.dir().filePath(info.completeBaseName() + QStringLiteral("-linhas-recusadas.csv"));
                if (!writeOwnerOnlyFile(csv, report.refusedRowsCsv())) {
                    printErr(QStringLiteral("O banco foi criado, mas as linhas recusadas não puderam ser gravadas "
                                            "em \"%1\" (estão em \"%2\").")
                                 .arg(QDir::toNativeSeparators(csv), QDir::toNativeSeparators(report.refusedRowsFile)));
                    return Refused;
                }
            }
        }
    } catch (const KelmError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

} // namespace kelm::cli
