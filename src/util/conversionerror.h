#pragma once

#include "common/kelmerror.h"

#include <QString>
#include <stdexcept>

namespace kelm
{

// A text that had to be read as digits held something else (typically a comma
// typed into a numeric field). Rules that read identifiers and bank fields let
// it travel to the caller, which shows message() to the person.
class ConversionError : public KelmError
{
public:
    explicit ConversionError(const QString &text)
        : KelmError(messageFor(text))
        , m_text(text)
    {
    }

    // The text that could not be converted.
    const QString &text() const { return m_text; }

    static QString messageFor(const QString &text)
    {
        return QLatin1Char('\'') + text + QStringLiteral("' não é um número válido.");
    }

private:
    QString m_text;
};

} // namespace kelm
