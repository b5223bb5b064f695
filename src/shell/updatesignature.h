#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelm
{

// Ed25519 (RFC 8032) as published by the KELM release signer: the version file and the
// updater each have a detached signature file holding the 64-byte signature in Base64.
// docs/update-signing.md says how releases are signed.

// The release public key built into the program (32 bytes).
QByteArray builtInUpdateKey();

// Where an administrator may put another public key (64 hexadecimal digits).
inline const QString kAdministratorUpdateKeyFile = QStringLiteral("/etc/kelm/chave-atualizacao.pub");

// The key of `file`, honoured only when the file and its folder belong to the system
// administrator (root) and no one else may write them: a setting any user could change
// would let that user choose which program the desktop runs.
std::optional<QByteArray> administratorUpdateKey(const QString &file);

// The administrator's key when there is a valid one, else the built-in key.
QByteArray updatePublicKey(const QString &administratorFile = kAdministratorUpdateKeyFile);

// The 64 signature bytes from a signature file's text (Base64, blanks and line ends
// ignored); nothing when it is not one.
std::optional<QByteArray> parseSignature(const QByteArray &text);

// True only for a valid signature of exactly `message` by `publicKey`.
bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

} // namespace kelm
