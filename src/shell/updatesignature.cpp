#include "shell/updatesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nettle/eddsa.h>
#include <sys/stat.h>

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

// A folder nobody but the administrator can change the entries of: the administrator's and
// written by nobody else, or a shared folder with the sticky bit (as /tmp), where an entry can
// be replaced only by its owner (and the entry is checked on its own).
bool folderKeptByAdministrator(const QString &folder)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0)
        return false;
    return !(st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_mode & S_ISVTX);
}

// Every folder from `path`'s own up to the root.
bool foldersKeptByAdministrator(const QString &path)
{
    QDir folder = QFileInfo(path).absoluteDir();
    for (;;) {
        if (!folderKeptByAdministrator(folder.absolutePath()))
            return false;
        if (folder.isRoot())
            return true;
        if (!folder.cdUp())
            return false;
    }
}

} // namespace

QByteArray builtInUpdateKey()
{
    return QByteArray::fromHex(kReleaseKeyHex);
}

std::optional<QByteArray> administratorUpdateKey(const QString &file)
{
    // A link is followed to the file it names: that file, every folder on its way, and every
    // folder on the way to the link must be beyond the reach of anybody but the administrator.
    const QFileInfo info(file);
    const QString target = info.canonicalFilePath();
    if (target.isEmpty() || !info.isFile() || !administratorOnly(QFileInfo(target)) ||
        !foldersKeptByAdministrator(info.absoluteFilePath()) || !foldersKeptByAdministrator(target))
        return std::nullopt;
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = in.read(256).trimmed();
    const QByteArray key = QByteArray::fromHex(text);
    if (text.size() != 2 * ED25519_KEY_SIZE || key.size() != ED25519_KEY_SIZE ||
        key.toHex() != text.toLower())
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
                                 size_t(message.size()),
                                 reinterpret_cast<const uint8_t *>(message.constData()),
                                 reinterpret_cast<const uint8_t *>(signature.constData())) == 1;
}

} // namespace kelm
