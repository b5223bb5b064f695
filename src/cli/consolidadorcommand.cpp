#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "files/consolidador.h"
#include "files/consolidadordados.h"
#include "session/tdmprincipal.h"

#include <QDir>

namespace kelm::cli
{

namespace
{

const QString SheetOption = QStringLiteral("sheet");
const QString ProjectOption = QStringLiteral("project");
const QString SplitOption = QStringLiteral("split");
const QString OutOption = QStringLiteral("out");

const QString Usage =
    QStringLiteral("Uso: kelm-cli consolidador --sheet N [--project P] [--split K] --out NOME --user ID");

// The save dialog answered by --out; every message goes to stderr as on the desktop.
class ConsolidadorInteraction : public CliInteraction
{
public:
    explicit ConsolidadorInteraction(QString out)
        : m_out(std::move(out))
    {
    }
    QString chooseSaveFile(FileKind, const QString &, const QString &, const QString &) override
    {
        return m_out;
    }

private:
    QString m_out;
};

std::optional<int> positiveNumber(const QCommandLineParser &parser, const QString &option)
{
    bool ok = false;
    const int value = parser.value(option).trimmed().toInt(&ok);
    return ok && value >= 1 ? std::optional<int>(value) : std::nullopt;
}

// The row of the sheet list the window would have selected: the sheet with the project
// asked for, or its first project. Prints why there is none.
std::optional<consolidador::FolhaProjeto> escolherFolha(TdmPrincipal &dm, int folha,
                                                        std::optional<int> projeto)
{
    bool vinculada = false;
    for (const consolidador::FolhaProjeto &linha : consolidador::folhasComProjeto(dm.connection())) {
        if (linha.codigo != folha)
            continue;
        vinculada = true;
        if (!projeto || linha.codProjeto == *projeto)
            return linha;
    }
    const bool existe =
        SqlQuery(dm.connection(),
                 QStringLiteral("SELECT count(*) FROM tbl_folha WHERE cod_folha = :pCodFolha"))
            .bind(QStringLiteral("pCodFolha"), folha)
            .scalar()
            .toInt() > 0;
    if (!existe)
        printErr(QStringLiteral("Folha não encontrada."));
    else if (!vinculada)
        printErr(QStringLiteral("A Folha de Pagamento precisa estar associada ao Projeto."));
    else
        printErr(QStringLiteral("A Folha de Pagamento %1 não está associada ao Projeto %2.")
                     .arg(folha)
                     .arg(*projeto));
    return std::nullopt;
}

} // namespace

int runConsolidador(const Context &context)
{
    QCommandLineParser parser;
    parser.addOption({SheetOption, QStringLiteral("Código da folha de pagamento."), QStringLiteral("N")});
    parser.addOption({ProjectOption,
                      QStringLiteral("Projeto associado escrito no arquivo (sem ele, o primeiro da folha)."),
                      QStringLiteral("P")});
    parser.addOption(
        {SplitOption, QStringLiteral("Dividir em K arquivos (1 quando omitido)."), QStringLiteral("K")});
    parser.addOption({OutOption,
                      QStringLiteral("Nome dos arquivos sem extensão, como no diálogo de gravação "
                                     "(grava NOME_001.TXT, NOME_002.TXT...)."),
                      QStringLiteral("NOME")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Gera o arquivo da folha de pagamento para o Consolidador.\n") + Usage,
                      exitCode))
        return exitCode;

    const auto folha = positiveNumber(parser, SheetOption);
    const QString out = parser.value(OutOption);
    if (!folha || out.isEmpty()) {
        printErr(QStringLiteral("Informe a folha com --sheet N e o arquivo com --out NOME.\n") + Usage);
        return BadInput;
    }
    std::optional<int> projeto;
    if (parser.isSet(ProjectOption) && !(projeto = positiveNumber(parser, ProjectOption))) {
        printErr(QStringLiteral("Projeto inválido em --project: \"%1\"").arg(parser.value(ProjectOption)));
        return BadInput;
    }
    int arquivos = 1;
    if (parser.isSet(SplitOption)) {
        const auto dividir = positiveNumber(parser, SplitOption);
        if (!dividir) {
            printErr(QStringLiteral("VALOR INVÁLIDO!"));
            return BadInput;
        }
        arquivos = *dividir;
    }

    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        const auto escolhida = escolherFolha(dm, *folha, projeto);
        if (!escolhida)
            return Refused;
        ConsolidadorInteraction ui(out);
        GeradorConsolidador gerador(dm, ui);
        const auto gravados = gerador.gerar(*escolhida, arquivos);
        if (!gravados)
            return Refused;
        for (const QString &arquivo : *gravados)
            printOut(QDir::toNativeSeparators(arquivo));
    } catch (const DbError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

} // namespace kelm::cli
