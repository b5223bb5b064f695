#include "shell/updatesignature.h"

#include <QFile>
#include <QFileInfo>
#include <nettle/eddsa.h>

namespace kelm
{

namespace
{

// The KELM release key. Its private half never enters this repository: the release
// signer keeps it (docs/update-signing.md).
constexpr char kReleaseKeyHex[] = "6a170387321a6238ed561718f5f48454c189781ee64f5b8eeb74590e05924918";

bool administratorOnly(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions othersWrite = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && info.ownerId() == 0 && !(info.permissions() & othersWrite);
}

} // namespace

QByteArray builtInUpdateKey()
{
    return QByteArray::fromHex(kReleaseKeyHex);
}

std::optional<QByteArray> administratorUpdateKey(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !administratorOnly(info) || !administratorOnly(QFileInfo(info.absolutePath())))
        return std::nullopt;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = in.read(256).trimmed();
    const QByteArray key = QByteArray::fromHex(text);
    if (text.size() != 2 * ED25519_KEY_SIZE || key.size() != ED25519_KEY_SIZE || key.toHex() != text.toLower())
        return std::nullopt;
    return key;
}

QByteArray updatePublicKey(const QString &administratorFile)
{
    return administratorUpdateKey(administratorFile).value_or(builtInUpdateKey());
}

std::optional<QByteArray> parseSignature(const QByteArray &text)
{
    QByteArray compact = text;
    compact.replace(' ', "").replace('\r', "").replace('\n', "").replace('\t', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != ED25519_SIGNATURE_SIZE)
        return std::nullopt;
    return decoded.decoded;
}

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != ED25519_KEY_SIZE || signature.size() != ED25519_SIGNATURE_SIZE)
        return false;
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t *>(publicKey.constData()),
                                 size_t(message.size()), reinterpret_cast<const uint8_t *>(message.constData()),
                                 reinterpret_cast<const uint8_t *>(signature.constData())) == 1;
}

} // namespace kelm
