// kelm-cli isencao-ir [TIPO --isento sim|nao]: the IR exemption of each register type.
#include "calculo/isencaoirtipo.h"
#include "cli/authentication.h"
#include "cli/command.h"
#include "db/database.h"
#include "session/tdmprincipal.h"

namespace kelm::cli
{

namespace
{

const QString IsentoOption = QStringLiteral("isento");

QString simNao(bool valor)
{
    return valor ? QStringLiteral("sim") : QStringLiteral("não");
}

} // namespace

int runIsencaoIr(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("tipo"), QStringLiteral("Tipo de cadastro a alterar."));
    parser.addOption({IsentoOption, QStringLiteral("Isento de IR: sim ou nao."), QStringLiteral("sim|nao")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Mostra a isenção de IR de cada tipo de cadastro ou, com TIPO e --isento, "
                           "altera a de um tipo.\n"
                           "Uso: kelm-cli isencao-ir [TIPO --isento sim|nao] --user ID"),
            exitCode))
        return exitCode;
    const QStringList posicionais = parser.positionalArguments();
    const QString valor = parser.value(IsentoOption).toLower();
    const bool alterar = !posicionais.isEmpty() || parser.isSet(IsentoOption);
    if (posicionais.size() > 1 ||
        (alterar &&
         (posicionais.size() != 1 || (valor != QStringLiteral("sim") && valor != QStringLiteral("nao") &&
                                      valor != QStringLiteral("não"))))) {
        printErr(QStringLiteral("Uso: kelm-cli isencao-ir [TIPO --isento sim|nao]"));
        return BadInput;
    }
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        if (alterar) {
            const bool isento = valor == QStringLiteral("sim");
            calculo::gravaIsencaoIr(dm, posicionais.first(), isento);
            printOut(QStringLiteral("%1: isento de IR: %2.").arg(posicionais.first(), simNao(isento)));
            return Ok;
        }
        for (const calculo::IsencaoIrTipo &tipo : calculo::isencoesIr(dm.connection()))
            printOut(QStringLiteral("%1: isento de IR: %2%3")
                         .arg(tipo.tipo, simNao(tipo.isento),
                              tipo.isento == tipo.isentoPorPadrao
                                  ? QString()
                                  : QStringLiteral(" (alterado pelo setor)")));
        return Ok;
    } catch (const KelmError &error) {
        printErr(error.message());
    }
    return Refused;
}

} // namespace kelm::cli
