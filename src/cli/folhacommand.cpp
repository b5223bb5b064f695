// kelm-cli folha calcular N [--confirm] | folha fechar N --pagamento DD/MM/AAAA --liquidacao DD/MM/AAAA
// [--recalcular] [--yes]
#include "calculo/calculofolha.h"
#include "calculo/fechamentofolha.h"
#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

namespace kelm::cli
{

namespace
{

const QString ConfirmOption = QStringLiteral("confirm");
const QString PagamentoOption = QStringLiteral("pagamento");
const QString LiquidacaoOption = QStringLiteral("liquidacao");
const QString YesOption = QStringLiteral("yes");
const QString RecalcularOption = QStringLiteral("recalcular");

// The closing's three-way question (recalculate for a payment in another month): --recalcular
// answers "Sim"; otherwise --yes answers "Não" and closes with the amounts calculated, as a
// --yes always did; with neither nothing is written. Nobody may be at the keyboard, so the
// recalculation is never chosen without being asked for.
class FechamentoInteraction : public CliInteraction
{
public:
    FechamentoInteraction(bool sim, bool recalcular)
        : CliInteraction(sim)
        , m_sim(sim)
        , m_recalcular(recalcular)
    {
    }

    Answer askYesNoCancel(const QString &text) override
    {
        if (m_recalcular) {
            printErr(text + QStringLiteral(" Sim (--recalcular)"));
            return Answer::Yes;
        }
        if (m_sim) {
            printErr(text + QStringLiteral(" Não (--yes)"));
            return Answer::No;
        }
        printErr(text +
                 QStringLiteral(" Cancelar (use --recalcular para recalcular ou --yes para fechar assim)"));
        return Answer::Cancel;
    }

private:
    bool m_sim;
    bool m_recalcular;
};

int calcular(TdmPrincipal &dm, int codFolha, bool confirmar, bool sim)
{
    calculo::CalculoFolha calculo(dm);
    const calculo::MemoriaCalculo memoria = calculo.preparar(codFolha);
    for (const QString &linha : memoria.texto())
        printOut(linha);
    if (!confirmar) {
        printOut(QString());
        printOut(
            QStringLiteral("Prévia: nada foi gravado. Use --confirm para gravar os valores calculados."));
        return Ok;
    }
    if (!memoria.avisos.isEmpty() && !sim) {
        for (const QString &aviso : memoria.avisos)
            printErr(aviso);
        printErr(
            QStringLiteral("Nada foi gravado: confira as tabelas ou use --yes para gravar assim mesmo."));
        return Refused;
    }
    calculo.gravar(memoria);
    printOut(QString());
    printOut(QStringLiteral("Retenções gravadas: %1 item(ns) calculado(s).").arg(memoria.calculados()));
    return Ok;
}

std::optional<QDate> data(const QCommandLineParser &parser, const QString &option)
{
    return dates::parseDisplayDate(parser.value(option));
}

} // namespace

int runFolha(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("operacao"), QStringLiteral("calcular ou fechar"));
    parser.addPositionalArgument(QStringLiteral("folha"), QStringLiteral("Código da folha."));
    parser.addOption(
        {ConfirmOption, QStringLiteral("calcular: grava os valores (sem ela, só mostra a prévia).")});
    parser.addOption({PagamentoOption, QStringLiteral("fechar: data de pagamento definitiva."),
                      QStringLiteral("DD/MM/AAAA")});
    parser.addOption({LiquidacaoOption, QStringLiteral("fechar: data de liquidação definitiva."),
                      QStringLiteral("DD/MM/AAAA")});
    parser.addOption({YesOption, QStringLiteral("Responde \"sim\" às perguntas.")});
    parser.addOption(
        {RecalcularOption, QStringLiteral("fechar: quando o pagamento definitivo cai em outro mês que "
                                          "o previsto, recalcula as retenções antes de fechar.")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Calcula as retenções de uma folha aberta ou fecha a folha.\n"
                           "Uso: kelm-cli folha calcular N [--confirm [--yes]] --user ID\n"
                           "     kelm-cli folha fechar N --pagamento DD/MM/AAAA --liquidacao DD/MM/AAAA "
                           "[--recalcular] [--yes] --user ID"),
            exitCode))
        return exitCode;

    const QStringList posicionais = parser.positionalArguments();
    const QString operacao = posicionais.value(0);
    bool numero = false;
    const int codFolha = posicionais.value(1).toInt(&numero);
    if (posicionais.size() != 2 || !numero ||
        (operacao != QStringLiteral("calcular") && operacao != QStringLiteral("fechar"))) {
        printErr(QStringLiteral("Uso: kelm-cli folha calcular N [--confirm] | folha fechar N --pagamento "
                                "DD/MM/AAAA --liquidacao DD/MM/AAAA"));
        return BadInput;
    }
    std::optional<QDate> pagamento;
    std::optional<QDate> liquidacao;
    if (operacao == QStringLiteral("fechar")) {
        pagamento = data(parser, PagamentoOption);
        liquidacao = data(parser, LiquidacaoOption);
        if (!pagamento || !liquidacao) {
            printErr(QStringLiteral(
                "Informe datas válidas com --pagamento DD/MM/AAAA e --liquidacao DD/MM/AAAA."));
            return BadInput;
        }
    }

    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return exitCode;
        if (operacao == QStringLiteral("calcular"))
            return calcular(dm, codFolha, parser.isSet(ConfirmOption), parser.isSet(YesOption));
        FechamentoInteraction ui(parser.isSet(YesOption), parser.isSet(RecalcularOption));
        if (!calculo::FechamentoFolha(dm, ui).fechar(codFolha, {*pagamento, *liquidacao}))
            return Refused;
        printOut(QStringLiteral("Folha %1 fechada: pagamento em %2, liquidação em %3.")
                     .arg(codFolha)
                     .arg(dates::toDisplay(*pagamento), dates::toDisplay(*liquidacao)));
        return Ok;
    } catch (const KelmError &error) {
        printErr(error.message());
    }
    return Refused;
}

} // namespace kelm::cli
