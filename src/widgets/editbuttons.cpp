#include "widgets/editbuttons.h"

#include "common/editsession.h"
#include "common/interaction.h"
#include "widgets/windowkeys.h"

#include <QAbstractButton>
#include <QDialog>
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

void addEditShortcuts(QWidget *page, QAbstractButton *save, QAbstractButton *cancel, Interaction *ask)
{
    pressOnKeys(page, QKeySequence::Save, save);
    if (!ask || !cancel) {
        pressOnKeys(page, QKeySequence(Qt::Key_Escape), cancel);
        return;
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, cancel, [cancel, ask] {
        if (cancel->isEnabled() && cancel->isVisible() && ask->confirm(QString::fromUtf16(PerguntaDescartar)))
            cancel->click();
    });
}

void addDialogEditShortcuts(QDialog *dialog, QAbstractButton *save, QAbstractButton *cancel)
{
    pressOnKeys(dialog, QKeySequence::Save, save);
    if (!cancel)
        return;
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), dialog);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, dialog, [dialog, cancel] {
        if (cancel->isEnabled() && cancel->isVisible())
            cancel->click();
        else
            dialog->reject();
    });
}

} // namespace kelm
