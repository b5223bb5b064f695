#include "widgets/windowkeys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace kelm
{

namespace
{

const char guidePageProperty[] = "kelmGuidePage";

std::function<void()> &guideOpener()
{
    static std::function<void()> open;
    return open;
}

// Keys of a window, not of the whole workspace: two windows open side by side each keep theirs.
QShortcut *windowShortcut(QWidget *window, const QKeySequence &keys)
{
    auto *shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    return shortcut;
}

} // namespace

void pressOnKeys(QWidget *window, const QKeySequence &keys, QAbstractButton *button)
{
    if (!button)
        return;
    QObject::connect(windowShortcut(window, keys), &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

void addFindShortcut(QWidget *window, QLineEdit *box)
{
    addFindShortcut(window, [box] { return box; });
}

void addFindShortcut(QWidget *window, std::function<QLineEdit *()> box)
{
    QObject::connect(windowShortcut(window, QKeySequence::Find), &QShortcut::activated, window,
                     [box = std::move(box)] {
                         QLineEdit *found = box();
                         if (!found || !found->isEnabled() || !found->isVisible())
                             return;
                         found->setFocus(Qt::ShortcutFocusReason);
                         found->selectAll();
                     });
}

void addPrintShortcut(QWidget *window, QAbstractButton *button)
{
    pressOnKeys(window, QKeySequence::Print, button);
}

void setGuidePage(QWidget *window, const QString &page)
{
    window->setProperty(guidePageProperty, page);
    if (!window->isWindow())
        return;
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, window, [] {
        if (guideOpener())
            guideOpener()();
    });
}

void setGuideOpener(std::function<void()> open)
{
    guideOpener() = std::move(open);
}

QString guidePage(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString page = widget->property(guidePageProperty).toString();
        if (!page.isEmpty())
            return page;
    }
    return {};
}

} // namespace kelm
