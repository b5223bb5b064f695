#pragma once

#include <QString>

class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace kelm
{

enum class LetterCase { Lower, Upper };

// Converts letters as they are typed or pasted, keeping the cursor where it was. Text put
// into the field by the program stays as stored.
void convertTypedLetters(QLineEdit *edit, LetterCase letterCase);

// Password echo shown as "*": the platform styles mask with a bullet of their own.
void echoAsAsterisks(QLineEdit *edit);

// Adds a form row whose label is the field's buddy; the caption also names the field for
// assistive tools and tests.
QLabel *addCaptionedRow(QFormLayout *form, const QString &caption, QWidget *field);

// Tooltip and status-bar hint at once.
void setHint(QWidget *widget, const QString &hint);

// The input field under `root` named by its caption, or null.
QWidget *fieldByCaption(const QWidget *root, const QString &caption);

} // namespace kelm
