#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/relatorios/reportcommands.h"
#include "db/database.h"
#include "db/dberror.h"
#include "reports/reportexport.h"
#include "reports/reportregistry.h"
#include "reports/reportrenderer.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kelm::cli
{

namespace
{

const QString PdfOption = QStringLiteral("pdf");
const QString XlsxOption = QStringLiteral("xlsx");
const QString CsvOption = QStringLiteral("csv");

QString reportList()
{
    QString list;
    for (const ReportDefinition &definition : reportDefinitions())
        list += QStringLiteral("  %1  %2\n").arg(definition.name.leftJustified(12), definition.description);
    return list;
}

QString description()
{
    return QStringLiteral("Gera um relatório em PDF, com os mesmos dados da visualização no KELM, ou suas "
                          "linhas numa planilha (.xlsx ou .csv).\n"
                          "Uso: kelm-cli report NOME --user ID --pdf ARQUIVO [opções do relatório]\n"
                          "     kelm-cli report NOME --user ID --xlsx ARQUIVO | --csv ARQUIVO [opções]\n\n"
                          "Relatórios:\n") +
           reportList();
}

// Every report's own options, each name once: the parser must know them all before it
// can tell which report was asked for.
void addReportOptions(QCommandLineParser &parser)
{
    QSet<QString> added;
    for (const ReportDefinition &definition : reportDefinitions())
        for (const QCommandLineOption &option : definition.options)
            if (!added.contains(option.names().constFirst())) {
                added.insert(option.names().constFirst());
                parser.addOption(option);
            }
}

// The values of the chosen report's options; nullopt (with the message printed) when an
// option of another report was given.
std::optional<ReportArguments> argumentsFor(const ReportDefinition &definition,
                                            const QCommandLineParser &parser)
{
    QSet<QString> own;
    QHash<QString, QString> values;
    for (const QCommandLineOption &option : definition.options) {
        const QString name = option.names().constFirst();
        own.insert(name);
        if (parser.isSet(name))
            values.insert(name, parser.value(name));
    }
    for (const ReportDefinition &other : reportDefinitions())
        for (const QCommandLineOption &option : other.options) {
            const QString name = option.names().constFirst();
            if (!own.contains(name) && parser.isSet(name)) {
                printErr(
                    QStringLiteral("A opção --%1 não se aplica ao relatório %2.").arg(name, definition.name));
                return std::nullopt;
            }
        }
    return ReportArguments(values);
}

} // namespace

int runReport(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("NOME"),
                                 QStringLiteral("o relatório a gerar (lista abaixo)"));
    parser.addOption({PdfOption, QStringLiteral("Arquivo PDF a gravar."), QStringLiteral("ARQUIVO")});
    parser.addOption({XlsxOption, QStringLiteral("Planilha .xlsx a gravar com as linhas do relatório."),
                      QStringLiteral("ARQUIVO")});
    parser.addOption(
        {CsvOption,
         QStringLiteral("Arquivo .csv (separado por ;, UTF-8) a gravar com as linhas do relatório."),
         QStringLiteral("ARQUIVO")});
    addAuthenticationOptions(parser);
    addReportOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(parser, context, description(), exitCode))
        return exitCode;

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        printErr(
            QStringLiteral("Uso: kelm-cli report NOME --user ID --pdf ARQUIVO [opções]\n\nRelatórios:\n") +
            reportList());
        return BadInput;
    }
    const ReportDefinition *definition = findReportDefinition(positional.constFirst());
    if (!definition) {
        printErr(QStringLiteral("Relatório desconhecido: %1\n\nRelatórios:\n").arg(positional.constFirst()) +
                 reportList());
        return BadInput;
    }
    const auto arguments = argumentsFor(*definition, parser);
    if (!arguments)
        return BadInput;
    QString format;
    for (const QString &option : {PdfOption, XlsxOption, CsvOption})
        if (parser.isSet(option)) {
            if (!format.isEmpty()) {
                printErr(QStringLiteral("Use apenas uma das opções --pdf, --xlsx e --csv."));
                return BadInput;
            }
            format = option;
        }
    const QString file = format.isEmpty() ? QString() : parser.value(format);
    if (file.isEmpty()) {
        printErr(QStringLiteral("Informe o arquivo a gravar com --pdf ARQUIVO (ou --xlsx / --csv ARQUIVO)."));
        return BadInput;
    }
    // The spreadsheet's kind follows the option, so the name must carry the matching suffix.
    if (format != PdfOption && !file.endsWith(u'.' + format, Qt::CaseInsensitive)) {
        printErr(QStringLiteral("O arquivo de --%1 deve terminar em .%1.").arg(format));
        return BadInput;
    }

    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        const auto session = authenticate(dm, parser, exitCode);
        if (!session)
            return exitCode;
        CliInteraction ui;
        if (definition->access && !checkAccess(session->accessLevel, *definition->access, ui))
            return Refused;
        const Report report = definition->build(dm, *arguments);
        if (format == PdfOption) {
            const int pages = renderToPdf(report, file);
            printOut(QStringLiteral("Relatório gravado em %1 (%2 %3).")
                         .arg(QDir::toNativeSeparators(file))
                         .arg(pages)
                         .arg(pages == 1 ? QStringLiteral("página") : QStringLiteral("páginas")));
        } else {
            const int rows = exportReport(report, file);
            printOut(QStringLiteral("Planilha gravada em %1 (%2 %3).")
                         .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()))
                         .arg(rows)
                         .arg(rows == 1 ? QStringLiteral("linha") : QStringLiteral("linhas")));
        }
    } catch (const ReportInputError &error) {
        printErr(error.message());
        return BadInput;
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
