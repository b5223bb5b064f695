#include "util/passwordcipher.h"

#include <QStringEncoder>

namespace kelm
{

namespace
{

// Digest of the pass phrase "tsrop58kjhgf" as the legacy component computed it.
constexpr std::array<quint8, 16> passPhraseKey = {0x87, 0x3C, 0xFD, 0xBF, 0x41, 0x6F, 0xAA, 0x02,
                                                  0x10, 0xB3, 0xA3, 0x6E, 0x3A, 0xB6, 0x47, 0x57};

// Blowfish's initial P-array: the fractional hexadecimal digits of pi.
constexpr std::array<quint32, 18> initialP = {0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822,
                                              0x299F31D0, 0x082EFA98, 0xEC4E6C89, 0x452821E6, 0x38D01377,
                                              0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5,
                                              0xB5470917, 0x9216D5D9, 0x8979FB1B};

std::array<quint8, 8> computeMask()
{
    std::array<quint32, 18> p = initialP;
    for (std::size_t i = 0; i < p.size(); ++i) {
        quint32 word = 0;
        for (std::size_t b = 0; b < 4; ++b)
            word = (word << 8) | passPhraseKey[(i * 4 + b) % passPhraseKey.size()];
        p[i] ^= word;
    }
    const auto evenXor = [&p] {
        quint32 x = 0;
        for (std::size_t i = 0; i < p.size(); i += 2)
            x ^= p[i];
        return x;
    };
    const auto oddXor = [&p] {
        quint32 x = 0;
        for (std::size_t i = 1; i < p.size(); i += 2)
            x ^= p[i];
        return x;
    };
    // The key schedule, as the defective block routine performs it: with the round
    // functions cancelled, enciphering only XORs the halves with the P entries.
    quint32 l = 0;
    quint32 r = 0;
    for (std::size_t i = 0; i < p.size(); i += 2) {
        l ^= evenXor();
        r ^= oddXor();
        p[i] = l;
        p[i + 1] = r;
    }
    const quint32 left = evenXor();
    const quint32 right = oddXor();
    std::array<quint8, 8> mask{};
    for (std::size_t b = 0; b < 4; ++b) {
        mask[b] = static_cast<quint8>(left >> (8 * b));
        mask[4 + b] = static_cast<quint8>(right >> (8 * b));
    }
    return mask;
}

} // namespace

std::array<quint8, 8> legacyBlockMask()
{
    static const std::array<quint8, 8> mask = computeMask();
    return mask;
}

QByteArray legacyKey()
{
    return QByteArray(reinterpret_cast<const char *>(passPhraseKey.data()), passPhraseKey.size());
}

QString encipherPassword(const QString &password)
{
    QStringEncoder latin1(QStringEncoder::Latin1);
    QByteArray plain = latin1.encode(password.trimmed());
    // Full blocks go as they are; one final block always follows with the remaining
    // bytes, zero fill, and the count of remaining bytes in its last byte.
    const qsizetype remaining = plain.size() % 8;
    plain.append(QByteArray(8 - remaining, '\0'));
    plain[plain.size() - 1] = static_cast<char>(remaining);

    const std::array<quint8, 8> mask = legacyBlockMask();
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(static_cast<quint8>(plain[i]) ^ mask[static_cast<std::size_t>(i % 8)]);
    return QString::fromLatin1(plain.toBase64());
}

} // namespace kelm
