#include "widgets/editbuttons.h"

#include "common/editsession.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace kelm
{

void enableEditButtons(const EditSession &session, QWidget *save, QWidget *cancel,
                       std::initializer_list<QWidget *> whileUnchanged)
{
    save->setEnabled(session.maySave());
    cancel->setEnabled(session.mayCancel());
    for (QWidget *widget : whileUnchanged)
        widget->setEnabled(session.mayLeave());
}

void addEditShortcuts(QWidget *page, QAbstractButton *save, QAbstractButton *cancel)
{
    const auto press = [page](const QKeySequence &keys, QAbstractButton *button) {
        if (!button)
            return;
        auto *shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    };
    press(QKeySequence::Save, save);
    press(QKeySequence(Qt::Key_Escape), cancel);
}

} // namespace kelm
