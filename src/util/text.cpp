#include "util/text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kelm
{

namespace
{

constexpr char16_t Blank = u' ';

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == Blank)
        ++begin;
    while (end > begin && text.at(end - 1) == Blank)
        --end;
    return text.mid(begin, end - begin);
}

QString padded(int length, const QString &text, QChar fill, bool left)
{
    if (text.size() >= length)
        return text;
    const QString padding(length - text.size(), fill);
    return left ? padding + text : text + padding;
}

struct AccentFold {
    char16_t accented;
    char16_t plain;
};

// Kept in the order the fold has always been applied; each pair maps to a
// plain ASCII letter, so no pair can feed another.
constexpr std::array<AccentFold, 48> AccentFolds{{
    {u'á', u'a'}, {u'Á', u'A'}, {u'à', u'a'}, {u'À', u'A'}, {u'â', u'a'}, {u'Â', u'A'}, {u'ã', u'a'},
    {u'Ã', u'A'}, {u'ä', u'a'}, {u'Ä', u'A'}, {u'é', u'e'}, {u'É', u'E'}, {u'è', u'e'}, {u'È', u'E'},
    {u'ê', u'e'}, {u'Ê', u'E'}, {u'ë', u'e'}, {u'Ë', u'E'}, {u'í', u'i'}, {u'Í', u'I'}, {u'ì', u'i'},
    {u'Ì', u'I'}, {u'î', u'i'}, {u'Î', u'I'}, {u'ï', u'i'}, {u'Ï', u'I'}, {u'ó', u'o'}, {u'Ó', u'O'},
    {u'ò', u'o'}, {u'Ò', u'O'}, {u'ô', u'o'}, {u'Ô', u'O'}, {u'õ', u'o'}, {u'Õ', u'O'}, {u'ö', u'o'},
    {u'Ö', u'O'}, {u'ú', u'u'}, {u'Ú', u'U'}, {u'ù', u'u'}, {u'Ù', u'U'}, {u'û', u'u'}, {u'Û', u'U'},
    {u'ü', u'u'}, {u'Ü', u'U'}, {u'ç', u'c'}, {u'Ç', u'C'}, {u'º', u'o'}, {u'ª', u'a'},
}};

// The signs the fixed-width layouts cannot carry.
constexpr std::u16string_view PunctuationSigns = u"'\"!@#$%¨&*()-_=+´`[{]}~^<,>.:;?/\\|ªº§¬";
static_assert(PunctuationSigns.size() == 38);
static_assert(std::ranges::all_of(PunctuationSigns, [](char16_t c) { return c < 0x100; }));

} // namespace

QString SubstituiTudo(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    QString result = text;
    return result.replace(find, replacement, Qt::CaseSensitive);
}

QString RetiraNumeros(const QString &text)
{
    QString result = text;
    result.removeIf(isDigit);
    return result;
}

QString SoNumerosEVirgula(const QString &text)
{
    QString result = trimBlanks(text);
    result.removeIf([](QChar c) { return !isDigit(c) && c != u','; });
    return result;
}

QString RetiraAcentos(const QString &text)
{
    // One pass over a table gives the same result as replacing pair by pair, since every
    // pair folds into a plain letter that no other pair touches; files run this per field.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> folds{};
        for (const auto &fold : AccentFolds)
            folds[fold.accented] = fold.plain;
        return folds;
    }();
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u < table.size() && table[u] != 0)
            c = QChar(table[u]);
    }
    return result;
}

QString RetiraPontuacao(const QString &text)
{
    // Every sign is below 0x100: one table look-up per character instead of a search.
    static const std::array<bool, 256> signs = [] {
        std::array<bool, 256> table{};
        for (const char16_t sign : PunctuationSigns)
            table[sign] = true;
        return table;
    }();
    const auto isSign = [](QChar c) { return c.unicode() < signs.size() && signs[c.unicode()]; };
    // Most fields have no sign and no outer blank: hand the same text back without copying.
    if (std::none_of(text.cbegin(), text.cend(), isSign) &&
        (text.isEmpty() || (text.front() != Blank && text.back() != Blank)))
        return text;
    QString result = text;
    result.removeIf(isSign);
    return trimBlanks(result);
}

QString RetiraEspacos(const QString &text)
{
    QString result = text;
    result.remove(QChar(Blank));
    return result;
}

QString RetiraLetras(const QString &text)
{
    QString result = text;
    result.removeIf(isAsciiLetter);
    return result;
}

QString NormalizaNome(const QString &text)
{
    QString result = RetiraPontuacao(RetiraNumeros(RetiraAcentos(text)));
    // Character by character so that the name keeps its length and stays
    // Latin-1 (QString::toUpper would turn ß into SS and ÿ into Ÿ).
    for (QChar &c : result) {
        const QChar upper = c.toUpper();
        if (upper.unicode() <= 0xFF)
            c = upper;
    }
    return result;
}

QString CompletaZerosEsquerda(int length, const QString &text)
{
    return padded(length, text, u'0', true);
}

QString CompletaEspacosDireita(int length, const QString &text)
{
    return padded(length, text, Blank, false);
}

QString CompletaEspacosEsquerda(int length, const QString &text)
{
    return padded(length, text, Blank, true);
}

QString RetiraZerosEsquerda(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u'0')
        ++first;
    return text.mid(first);
}

} // namespace kelm
