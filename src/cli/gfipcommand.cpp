#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "reports/gfipgeracao.h"
#include "reports/report.h"
#include "reports/reportrenderer.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

namespace kelm::cli
{

namespace
{

const QString MonthOption = QStringLiteral("month");
const QString YearOption = QStringLiteral("year");
const QString OutOption = QStringLiteral("out");
const QString ReportOption = QStringLiteral("report");

// The desktop's dialogs answered from the options: the save dialog by --out, the
// preview by writing the PDF of --report (or by nothing without it).
class GfipCliInteraction : public CliInteraction
{
public:
    GfipCliInteraction(QString out, QString pdf)
        : m_out(std::move(out))
        , m_pdf(std::move(pdf))
    {
    }

    QString chooseSaveFile(FileKind, const QString &, const QString &, const QString &) override
    {
        return m_out;
    }
    void preview(const Report &report) override
    {
        if (!m_pdf.isEmpty())
            m_pages = renderToPdf(report, m_pdf);
    }
    bool wantsPreview() const override { return !m_pdf.isEmpty(); }
    int pages() const { return m_pages; }

private:
    QString m_out;
    QString m_pdf;
    int m_pages = 0;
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

int runGfip(const Context &context)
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

    // Painting the report needs the font machinery of a GUI application; without it the
    // run stops before the file is written rather than leave half of what was asked.
    if (parser.isSet(ReportOption) && !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        printErr(QStringLiteral("O relatório da GFIP não pode ser gerado nesta execução: falta o suporte "
                                "gráfico do Qt."));
        return Refused;
    }

    // Both outputs are checked before either is written: a bad report path must not stop
    // the run after the GFIP file is already on disk.
    for (const QString &target : {out, parser.value(ReportOption)}) {
        if (const auto problem = unwritableTarget(target)) {
            printErr(*problem);
            return BadInput;
        }
    }

    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        GfipCliInteraction ui(out, parser.value(ReportOption));
        if (gerarGfip(dm, ui, *competencia) != GfipResultado::Gravado)
            return Refused;
        printOut(QStringLiteral("Arquivo GFIP gravado em %1.").arg(QDir::toNativeSeparators(out)));
        if (ui.pages() > 0)
            printOut(QStringLiteral("Relatório gravado em %1 (%2).")
                         .arg(QDir::toNativeSeparators(parser.value(ReportOption)), pagesText(ui.pages())));
    } catch (const ReportError &error) {
        printErr(error.message());
        return Refused;
    } catch (const DbError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

} // namespace kelm::cli
