#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace kelm
{

// Stored form of a password: Base64 of the legacy Blowfish component's output, kept so
// that passwords stored by the previous system's databases keep working.
//
// This is NOT protection. The legacy component's Blowfish routine fed every round the same
// unchanged copy of the input block, so the rounds cancel out and each 8-byte block is
// merely XORed with a fixed mask derived from the key. Anyone holding the database file
// and the program can recover every password. That is why the database file is created
// readable by its owner only, and why passwords never appear in logs or messages.
QString encipherPassword(const QString &password);

// The fixed 8-byte mask the legacy routine applies to every block (exposed for tests).
std::array<quint8, 8> legacyBlockMask();

// The 128-bit key the legacy component derives from its pass phrase.
QByteArray legacyKey();

} // namespace kelm
