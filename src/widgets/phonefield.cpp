#include "widgets/phonefield.h"

#include "widgets/typingguard.h"

#include <QLineEdit>
#include <algorithm>

namespace kelm
{

namespace
{

constexpr int AreaCodeDigits = 2;
constexpr int SuffixDigits = 4;
const QString Punctuation = QStringLiteral("() -");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the cursor goes so that `digitsBefore` digits stay on its left.
int positionAfterDigits(const QString &shown, qsizetype digitsBefore)
{
    if (digitsBefore == 0)
        return 0;
    qsizetype seen = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (isDigit(shown.at(i)) && ++seen == digitsBefore)
            return int(i + 1);
    }
    return int(shown.size());
}

} // namespace

QString phoneDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isDigit(c))
            digits.append(c);
    }
    return digits;
}

QString phoneDisplay(const QString &text)
{
    const QString digits = phoneDigits(text);
    if (digits.isEmpty())
        return {};
    if (digits.size() <= AreaCodeDigits)
        return u'(' + digits;
    const QString number = digits.mid(AreaCodeDigits);
    // The hyphen moves one place right when the eleventh digit makes it a mobile number.
    const qsizetype prefix = number.size() > 2 * SuffixDigits ? number.size() - SuffixDigits : SuffixDigits;
    QString shown = u'(' + digits.left(AreaCodeDigits) + QStringLiteral(") ") + number.left(prefix);
    if (number.size() > prefix)
        shown += u'-' + number.mid(prefix);
    return shown;
}

void formatAsPhone(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const qsizetype digitsBefore = phoneDigits(text.left(edit->cursorPosition())).size();
        QString digits = phoneDigits(text);
        const bool foreign = std::any_of(text.cbegin(), text.cend(),
                                         [](QChar c) { return !isDigit(c) && !Punctuation.contains(c); });
        const bool tooLong = digits.size() > MaxPhoneDigits;
        qsizetype cursorDigits = digitsBefore;
        if (tooLong) {
            // The digits already there stay; the key (or the pasted tail) is what is refused.
            cursorDigits = qMax<qsizetype>(0, digitsBefore - (digits.size() - MaxPhoneDigits));
            digits = digits.left(cursorDigits) + digits.mid(digitsBefore).left(MaxPhoneDigits - cursorDigits);
        }
        const QString shown = phoneDisplay(digits);
        if (shown != text) {
            edit->setText(shown);
            edit->setCursorPosition(positionAfterDigits(shown, cursorDigits));
        }
        if (tooLong)
            showFieldNotice(
                edit, QStringLiteral("O telefone tem no máximo %1 dígitos, com o DDD.").arg(MaxPhoneDigits));
        else if (foreign)
            showFieldNotice(edit, QStringLiteral("Digite só os números do telefone, com o DDD."));
    });
}

} // namespace kelm
