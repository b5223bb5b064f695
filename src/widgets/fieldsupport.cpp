#include "widgets/fieldsupport.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace kelm
{

void convertTypedLetters(QLineEdit *edit, LetterCase letterCase)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, letterCase](const QString &text) {
        // Letter by letter, so the length (and therefore the cursor) never changes.
        QString converted = text;
        for (QChar &c : converted)
            c = letterCase == LetterCase::Lower ? c.toLower() : c.toUpper();
        if (converted == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(converted);
        edit->setCursorPosition(cursor);
    });
}

void echoAsAsterisks(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QLabel *addCaptionedRow(QFormLayout *form, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    form->addRow(label, field);
    return label;
}

void setHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

QWidget *fieldByCaption(const QWidget *root, const QString &caption)
{
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->accessibleName() == caption)
            return child;
    }
    return nullptr;
}

} // namespace kelm
