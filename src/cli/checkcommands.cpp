#include "cli/command.h"
#include "util/bankdigits.h"
#include "util/conversionerror.h"
#include "util/identifiers.h"

#include <QRegularExpression>

namespace kelm::cli
{

namespace
{

// Punctuation people type in identifiers ("123.456.789-09", "76.281.935/0002-68").
QString withoutPunctuation(const QString &value)
{
    QString digits = value.trimmed();
    digits.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
    return digits;
}

bool isDigits(const QString &text, int length)
{
    static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]+$"));
    return text.size() == length && onlyDigits.match(text).hasMatch();
}

// A CNPJ since July 2026: twelve digits or capital letters, then two check digits.
bool isCnpjShape(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    return shape.match(text).hasMatch();
}

} // namespace

int runCheck(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("tipo"), QStringLiteral("cpf, cnpj ou pis"));
    parser.addPositionalArgument(QStringLiteral("valor"), QStringLiteral("o número, com ou sem pontuação"));
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Verifica os dígitos de um CPF, CNPJ ou PIS/PASEP/NIT.\n"
                                     "Saída 0: válido; 1: inválido; 2: valor malformado."),
                      exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        printErr(QStringLiteral("Informe o tipo (cpf, cnpj ou pis) e o valor."));
        return BadInput;
    }
    const QString kind = positional.at(0).toLower();
    QString value = withoutPunctuation(positional.at(1));
    // Lower case is read as upper case, as the payer window does.
    if (kind == QStringLiteral("cnpj"))
        value = value.toUpper();
    struct Kind {
        QString label;
        int length;
    };
    Kind expected;
    if (kind == QStringLiteral("cpf"))
        expected = {QStringLiteral("CPF"), 11};
    else if (kind == QStringLiteral("cnpj"))
        expected = {QStringLiteral("CNPJ"), 14};
    else if (kind == QStringLiteral("pis"))
        expected = {QStringLiteral("PIS/PASEP/NIT"), 11};
    else {
        printErr(QStringLiteral("Tipo desconhecido: %1 (use cpf, cnpj ou pis).").arg(positional.at(0)));
        return BadInput;
    }
    if (kind == QStringLiteral("cnpj") && !isCnpjShape(value)) {
        printErr(QStringLiteral("CNPJ malformado: \"%1\" deve ter 14 caracteres: 12 letras ou dígitos e "
                                "2 dígitos verificadores.")
                     .arg(positional.at(1)));
        return BadInput;
    }
    if (kind != QStringLiteral("cnpj") && !isDigits(value, expected.length)) {
        printErr(QStringLiteral("%1 malformado: \"%2\" deve ter %3 dígitos.")
                     .arg(expected.label, positional.at(1))
                     .arg(expected.length));
        return BadInput;
    }
    bool valid = false;
    if (kind == QStringLiteral("cpf"))
        valid = verificaCPF(value) == Veredito::Valido;
    else if (kind == QStringLiteral("cnpj"))
        valid = ValidaCNPJ(value);
    else
        valid = verificaPIS(value) == Veredito::Valido;
    printOut(valid ? QStringLiteral("%1 válido.").arg(expected.label)
                   : QStringLiteral("%1 inválido.").arg(expected.label));
    return valid ? Ok : Refused;
}

int runDv(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("banco"), QStringLiteral("001, 237, 341, 033 ou 104"));
    parser.addPositionalArgument(QStringLiteral("agencia"), QStringLiteral("agência"));
    parser.addPositionalArgument(QStringLiteral("conta"), QStringLiteral("conta, sem o dígito"));
    int exitCode = Ok;
    if (!parseCommand(
            parser, context,
            QStringLiteral("Mostra o dígito verificador esperado da conta para os bancos 001, 237, 341, "
                           "033 e 104."),
            exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 3) {
        printErr(QStringLiteral("Informe o banco, a agência e a conta."));
        return BadInput;
    }
    // The register stores a branch in 5 digits and an account in 12: longer input is refused
    // before any arithmetic is tried on it.
    const struct {
        QString label;
        QString value;
        int width;
    } fields[] = {{QStringLiteral("O banco"), positional.at(0).trimmed(), 3},
                  {QStringLiteral("A agência"), positional.at(1).trimmed(), 5},
                  {QStringLiteral("A conta"), positional.at(2).trimmed(), 12}};
    for (const auto &field : fields) {
        if (field.value.size() > field.width) {
            printErr(QStringLiteral("%1 deve ter no máximo %2 dígitos.").arg(field.label).arg(field.width));
            return BadInput;
        }
    }
    try {
        const std::optional<QString> digit =
            DvContaEsperado(positional.at(0), positional.at(1), positional.at(2));
        if (!digit) {
            printErr(QStringLiteral(
                         "O banco %1 não tem cálculo de dígito verificador (use 001, 237, 341, 033 ou 104).")
                         .arg(positional.at(0)));
            return BadInput;
        }
        printOut(*digit);
    } catch (const ConversionError &error) {
        printErr(QString::fromUtf8(error.what()));
        return BadInput;
    }
    return Ok;
}

} // namespace kelm::cli
