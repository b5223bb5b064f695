#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "files/gfipgravacao.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace kelm::cli
{

namespace
{

const QString MonthOption = QStringLiteral("month");
const QString YearOption = QStringLiteral("year");
const QString OutOption = QStringLiteral("out");
const QString ReportOption = QStringLiteral("report");

// The desktop's save dialog answered by --out.
class GfipCliInteraction : public CliInteraction
{
public:
    explicit GfipCliInteraction(QString out)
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

std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Why `path` cannot be written, or nothing when it can (an empty path asks for nothing).
std::optional<QString> unwritableTarget(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    const QString native = QDir::toNativeSeparators(path);
    if (target.isDir())
        return QStringLiteral("Não é possível gravar \"%1\": é uma pasta.").arg(native);
    if (!folder.isDir())
        return QStringLiteral("Não é possível gravar \"%1\": a pasta \"%2\" não existe.")
            .arg(native, QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return QStringLiteral("Não é possível gravar \"%1\": sem permissão de gravação.").arg(native);
    return std::nullopt;
}

QString pagesText(int pages)
{
    return QStringLiteral("%1 %2").arg(pages).arg(pages == 1 ? QStringLiteral("página")
                                                             : QStringLiteral("páginas"));
}

} // namespace

int runGfip(const Context &context, const GfipReportPrinter &printReport)
{
    QCommandLineParser parser;
    parser.addOption({MonthOption, QStringLiteral("Mês da competência (1 a 12)."), QStringLiteral("M")});
    parser.addOption({YearOption, QStringLiteral("Ano da competência."), QStringLiteral("AAAA")});
    parser.addOption({OutOption, QStringLiteral("Arquivo GFIP a gravar."), QStringLiteral("ARQUIVO")});
    parser.addOption(
        {ReportOption, QStringLiteral("Grava também o relatório da GFIP neste PDF."), QStringLiteral("PDF")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Gera o arquivo da GFIP (leiaute SEFIP) de uma competência.\n"
                                     "Uso: kelm-cli gfip --month M --year AAAA --out ARQUIVO "
                                     "[--report PDF] --user ID"),
                      exitCode))
        return exitCode;

    const auto month = number(parser.value(MonthOption));
    const auto year = number(parser.value(YearOption));
    const auto competencia = month && year ? GfipCompetencia::from(*month, *year) : std::nullopt;
    if (!competencia) {
        printErr(MsgGfipCompetenciaInvalida);
        return BadInput;
    }
    const QString out = parser.value(OutOption);
    if (out.isEmpty()) {
        printErr(QStringLiteral("Informe o arquivo a gravar com --out ARQUIVO."));
        return BadInput;
    }

    // Painting the report needs the reports' program; without it the run stops before the
    // file is written rather than leave half of what was asked.
    const QString pdf = parser.value(ReportOption);
    if (parser.isSet(ReportOption) && !printReport) {
        printErr(QStringLiteral("O relatório da GFIP não pode ser gerado nesta execução: falta o suporte "
                                "gráfico do Qt."));
        return Refused;
    }

    // Both outputs are checked before either is written: a bad report path must not stop
    // the run after the GFIP file is already on disk.
    for (const QString &target : {out, pdf}) {
        if (const auto problem = unwritableTarget(target)) {
            printErr(*problem);
            return BadInput;
        }
    }

    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        GfipCliInteraction ui(out);
        const GfipGravacao gravacao = gravarArquivoGfip(dm, ui, *competencia);
        if (gravacao.resultado != GfipResultado::Gravado)
            return Refused;
        printOut(QStringLiteral("Arquivo GFIP gravado em %1.").arg(QDir::toNativeSeparators(out)));
        if (!pdf.isEmpty()) {
            const int pages = printReport(dm, *competencia, gravacao.pessoas, pdf);
            if (pages > 0)
                printOut(QStringLiteral("Relatório gravado em %1 (%2).")
                             .arg(QDir::toNativeSeparators(pdf), pagesText(pages)));
        }
    } catch (const KelmError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

} // namespace kelm::cli
