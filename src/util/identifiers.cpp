#include "util/identifiers.h"

#include "util/conversionerror.h"
#include "util/text.h"

#include <span>
#include <vector>

namespace kelm
{

namespace
{

// The first `count` characters of `text` as digits.
std::vector<int> leadingDigits(const QString &text, int count)
{
    const QString slice = text.left(count);
    if (slice.size() < count)
        throw ConversionError(slice);
    std::vector<int> digits;
    digits.reserve(count);
    for (const QChar c : slice) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            throw ConversionError(slice);
        digits.push_back(c.unicode() - u'0');
    }
    return digits;
}

// 11 minus the remainder of the weighted sum by 11; 10 and 11 become 0.
int mod11Digit(std::span<const int> digits, std::span<const int> weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += digits[i] * weights[i];
    const int dv = 11 - sum % 11;
    return dv >= 10 ? 0 : dv;
}

QString twoDigits(int first, int second)
{
    return QString::number(first) + QString::number(second);
}

} // namespace

QString DigitosCPF(const QString &text)
{
    std::vector<int> digits = leadingDigits(text, 9);
    static constexpr int weights1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int weights2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    const int dv1 = mod11Digit(digits, weights1);
    digits.push_back(dv1);
    const int dv2 = mod11Digit(digits, weights2);
    return twoDigits(dv1, dv2);
}

QString DigitosCNPJ(const QString &text)
{
    std::vector<int> digits = leadingDigits(text, 12);
    static constexpr int weights1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int weights2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int dv1 = mod11Digit(digits, weights1);
    digits.push_back(dv1);
    const int dv2 = mod11Digit(digits, weights2);
    return twoDigits(dv1, dv2);
}

QString DigitoPIS(const QString &text)
{
    const std::vector<int> digits = leadingDigits(text, 10);
    static constexpr int weights[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return QString::number(mod11Digit(digits, weights));
}

Veredito verificaCPF(const QString &cpf)
{
    QString expected;
    try {
        expected = DigitosCPF(cpf);
    } catch (const ConversionError &) {
        return Veredito::Malformado;
    }
    return cpf.size() >= 11 && cpf.mid(9, 2) == expected ? Veredito::Valido : Veredito::Invalido;
}

QString mensagemCPFMalformado(const QString &cpf)
{
    return QStringLiteral("ERRO NA VALIDAÇÃO DO CPF:  ") + cpf + QStringLiteral("\r\r") +
           QStringLiteral("VERIFIQUE SE O CPF ESTÁ CORRETO!");
}

bool ValidaCNPJ(const QString &cnpj)
{
    const QString cleaned = SoNumerosEVirgula(cnpj);
    if (cleaned.size() < 14)
        return false;
    // Reading all 14 makes a comma among the check digits fail as well.
    const std::vector<int> given = leadingDigits(cleaned, 14);
    return DigitosCNPJ(cleaned) == twoDigits(given[12], given[13]);
}

Veredito verificaPIS(const QString &pis)
{
    if (pis.size() != 11)
        return Veredito::Invalido;
    try {
        const std::vector<int> given = leadingDigits(pis, 11);
        return DigitoPIS(pis) == QString::number(given[10]) ? Veredito::Valido : Veredito::Invalido;
    } catch (const ConversionError &) {
        return Veredito::Malformado;
    }
}

QString mensagemPISMalformado(const QString &pis)
{
    return QStringLiteral("ERRO NA VALIDAÇÃO DO INSS:  ") + pis + QStringLiteral("\r\r") +
           QStringLiteral("VERIFIQUE SE ESTÁ CORRETO!");
}

} // namespace kelm
