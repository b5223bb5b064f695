#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "files/dirfgeracao.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>

namespace kelm::cli
{

namespace
{

const QString YearOption = QStringLiteral("year");
const QString OutOption = QStringLiteral("out");

// The folder of --out stands in for the save dialog; every message goes to stderr as
// CliInteraction prints it.
class DirfCliInteraction : public CliInteraction
{
public:
    explicit DirfCliInteraction(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QString chooseSaveFile(FileKind, const QString &, const QString &proposedName, const QString &) override
    {
        return QDir(m_folder).filePath(proposedName);
    }

private:
    QString m_folder;
};

} // namespace

int runDirf(const Context &context)
{
    QCommandLineParser parser;
    parser.addOption(
        {YearOption, QStringLiteral("Ano de referência (quatro dígitos)."), QStringLiteral("ANO")});
    parser.addOption(
        {OutOption, QStringLiteral("Pasta onde gravar os dois arquivos."), QStringLiteral("PASTA")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Gera os arquivos da DIRF (rendimentos tributáveis e isentos) do ano.\n"
                                     "Uso: kelm-cli dirf --year ANO --out PASTA --user ID"),
                      exitCode))
        return exitCode;

    if (!parser.isSet(YearOption) || !parser.isSet(OutOption)) {
        printErr(QStringLiteral("Informe o ano com --year ANO e a pasta com --out PASTA."));
        return BadInput;
    }
    const QString year = parser.value(YearOption);
    const QString folder = parser.value(OutOption);
    if (!QFileInfo(folder).isDir()) {
        printErr(QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(folder)));
        return BadInput;
    }

    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        DirfCliInteraction ui(folder);
        switch (GeracaoDirf(dm, ui).gerar(year)) {
        case GeracaoDirf::Resultado::Gerado: {
            const QString setor = dirfSetor(dm.connection());
            const QString ano = QString::number(*dirfAno(year));
            printOut(QDir::toNativeSeparators(QDir(folder).filePath(dirfNomeTributavel(setor, ano))));
            printOut(QDir::toNativeSeparators(QDir(folder).filePath(dirfNomeIsento(setor, ano))));
            return Ok;
        }
        case GeracaoDirf::Resultado::AnoInvalido:
            return BadInput;
        case GeracaoDirf::Resultado::Cancelado:
        case GeracaoDirf::Resultado::Erro:
            return Refused;
        }
    } catch (const DbError &error) {
        printErr(error.message());
    }
    return Refused;
}

} // namespace kelm::cli
