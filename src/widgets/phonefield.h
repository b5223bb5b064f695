#pragma once

#include <QString>

class QLineEdit;

namespace kelm
{

// A Brazilian telephone with its area code, formatted while it is typed: "(61) 3333-4444"
// for a landline of ten digits, "(61) 98765-4321" for a mobile number of eleven. Only digits
// are kept; a key that would add a twelfth digit or a character that is not a digit is
// refused with a notice at the field. The digits are what the program stores.
void formatAsPhone(QLineEdit *edit);

// The shown form of `digits` (any text: only its digits count), also while partly typed:
// "(6", "(61) 33", "(61) 3333-4".
QString phoneDisplay(const QString &digits);

// The digits of a typed or shown telephone.
QString phoneDigits(const QString &text);

inline constexpr int MaxPhoneDigits = 11;

} // namespace kelm
