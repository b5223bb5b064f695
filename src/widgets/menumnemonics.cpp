#include "widgets/menumnemonics.h"

#include <QAction>
#include <QMenu>

namespace kelm
{

namespace
{

QChar markedKey(const QString &text)
{
    const qsizetype mark = text.indexOf(u'&');
    return mark >= 0 && mark + 1 < text.size() ? text.at(mark + 1).toUpper() : QChar();
}

} // namespace

QString withMnemonic(const QList<QAction *> &taken, const QString &caption)
{
    QString used;
    for (const QAction *action : taken) {
        const QChar key = markedKey(action->text());
        if (!key.isNull())
            used.append(key);
    }
    const auto free = [&](qsizetype i) {
        const QChar c = caption.at(i);
        return c.isLetterOrNumber() && !used.contains(c.toUpper());
    };
    for (qsizetype i = 0; i < caption.size(); ++i)
        if ((i == 0 || caption.at(i - 1).isSpace()) && free(i))
            return caption.left(i) + u'&' + caption.mid(i);
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (free(i))
            return caption.left(i) + u'&' + caption.mid(i);
    return caption;
}

void addMnemonics(const QList<QAction *> &actions)
{
    QList<QAction *> marked;
    for (QAction *action : actions) {
        if (!action->isSeparator() && markedKey(action->text()).isNull())
            action->setText(withMnemonic(marked, action->text()));
        marked.append(action);
        if (action->menu())
            addMnemonics(action->menu()->actions());
    }
}

} // namespace kelm
