#include "widgets/typingguard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolTip>

namespace kelm
{

namespace
{

// QLineEdit's own default: no limit set.
constexpr int NoLengthLimit = 32767;
constexpr int NoticeMilliseconds = 5000;
const char *const GuardedProperty = "kelmTypingGuard";

struct MaskLayout {
    QList<bool> editable; // one entry per displayed position
    QChar blank = u' ';
};

// Qt's mask grammar: letters and digits that accept input, the case switches > < ! that take
// no position, "\" before a literal, and ";c" naming the blank character.
MaskLayout maskLayout(const QString &mask)
{
    static const QString inputChars = QStringLiteral("AaNnXx90Dd#HhBb");
    MaskLayout layout;
    QString body = mask;
    const qsizetype delimiter = mask.indexOf(u';');
    if (delimiter >= 0) {
        body = mask.left(delimiter);
        if (delimiter + 1 < mask.size())
            layout.blank = mask.at(delimiter + 1);
    }
    bool escaped = false;
    for (const QChar c : body) {
        if (escaped) {
            layout.editable.append(false);
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u'>' || c == u'<' || c == u'!') {
            continue;
        } else {
            layout.editable.append(inputChars.contains(c));
        }
    }
    return layout;
}

bool limitsLength(const QLineEdit *edit)
{
    return edit->inputMask().isEmpty() && edit->maxLength() < NoLengthLimit;
}

// Characters a key adds to the field, or 0 for keys that only move or delete.
qsizetype insertedLength(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste))
        return QGuiApplication::clipboard()->text().size();
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
        return 0;
    return text.size();
}

// The standard menu's "Colar", known by its shortcut whatever the language of its caption.
QAction *pasteAction(const QMenu *menu)
{
    const QString keys = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text().endsWith(keys))
            return action;
    }
    return nullptr;
}

class TypingGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The press has already placed the cursor where the click was.
            if (!edit->inputMask().isEmpty() && !edit->hasSelectedText() &&
                static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                const int free = firstFreeMaskPosition(edit);
                if (edit->cursorPosition() > free)
                    edit->setCursorPosition(free);
            }
            return false;
        case QEvent::ToolTip:
            if (!limitsLength(edit))
                return false;
            {
                const QString limit = lengthLimitHint(edit->maxLength());
                const QString own = edit->toolTip();
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                                   own.isEmpty() ? limit : own + u'\n' + limit, edit);
            }
            return true;
        case QEvent::ContextMenu:
            // The menu's "Colar" cuts the text as a key does: the same notice.
            if (!limitsLength(edit) || edit->isReadOnly())
                return false;
            if (QMenu *menu = edit->createStandardContextMenu()) {
                menu->setAttribute(Qt::WA_DeleteOnClose);
                if (QAction *paste = pasteAction(menu)) {
                    const qsizetype kept = edit->text().size() - edit->selectedText().size();
                    if (kept + QGuiApplication::clipboard()->text().size() > edit->maxLength())
                        connect(paste, &QAction::triggered, edit,
                                [edit] { showFieldNotice(edit, lengthLimitNotice(edit->maxLength())); });
                }
                menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            }
            return true;
        case QEvent::KeyPress:
            if (limitsLength(edit) && !edit->isReadOnly()) {
                const qsizetype added = insertedLength(static_cast<QKeyEvent *>(event));
                const qsizetype kept = edit->text().size() - edit->selectedText().size();
                // The field itself refuses or cuts the text; this only makes it visible.
                if (added > 0 && kept + added > edit->maxLength())
                    showFieldNotice(edit, lengthLimitNotice(edit->maxLength()));
            }
            return false;
        default:
            return false;
        }
    }
};

void guard(QLineEdit *edit)
{
    if (edit->property(GuardedProperty).toBool())
        return;
    edit->setProperty(GuardedProperty, true);
    edit->installEventFilter(new TypingGuard(edit));
}

} // namespace

void setEntryMask(QLineEdit *edit, const QString &mask)
{
    edit->setInputMask(mask);
    guard(edit);
}

void setLengthLimit(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    guard(edit);
}

void showFieldNotice(QLineEdit *edit, const QString &text)
{
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
    if (auto *main = qobject_cast<QMainWindow *>(edit->window()))
        main->statusBar()->showMessage(text, NoticeMilliseconds);
}

QString lengthLimitHint(int maxLength)
{
    return maxLength == 1 ? QStringLiteral("Máximo de 1 caractere.")
                          : QStringLiteral("Máximo de %1 caracteres.").arg(maxLength);
}

QString lengthLimitNotice(int maxLength)
{
    return maxLength == 1
               ? QStringLiteral("Este campo aceita no máximo 1 caractere; o excedente não foi incluído.")
               : QStringLiteral("Este campo aceita no máximo %1 caracteres; o excedente não foi incluído.")
                     .arg(maxLength);
}

int firstFreeMaskPosition(const QLineEdit *edit)
{
    const MaskLayout layout = maskLayout(edit->inputMask());
    const QString shown = edit->displayText();
    const qsizetype size = qMin<qsizetype>(layout.editable.size(), shown.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (layout.editable.at(i) && shown.at(i) != layout.blank)
            next = i + 1;
    }
    while (next < size && !layout.editable.at(next))
        ++next;
    return int(next);
}

} // namespace kelm
