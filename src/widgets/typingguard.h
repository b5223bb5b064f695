#pragma once

#include <QString>

class QLineEdit;

namespace kelm
{

// Sets an input mask on `edit` and keeps a click past what is already typed from stranding
// the cursor in the middle of the blanks: the cursor goes to the first free position, so the
// digits typed next land where the person sees them. A click inside the typed text stays
// where it was, for corrections. An empty mask removes the mask.
void setEntryMask(QLineEdit *edit, const QString &mask);

// Sets the length limit of `edit`, names it in the field's tooltip ("Máximo de N
// caracteres.") and tells the person when a key or a paste is refused or cut by it: a
// message at the field and, inside the main window, on its status bar.
void setLengthLimit(QLineEdit *edit, int maxLength);

// A short notice at the field (a tooltip under it) and, inside the main window, on its
// status bar: for input refused without a modal box.
void showFieldNotice(QLineEdit *edit, const QString &text);

// "Máximo de N caracteres." for a field limited to N characters.
QString lengthLimitHint(int maxLength);
// The notice shown when typing or pasting hits the limit of N characters.
QString lengthLimitNotice(int maxLength);

// The position where the next typed character goes in a masked field: right after the last
// character typed, on an editable position; the first editable position when nothing is typed.
int firstFreeMaskPosition(const QLineEdit *edit);

} // namespace kelm
