#pragma once

#include <QMdiSubWindow>
#include <QWidget>

namespace kelm
{

// Workspace windows are plain widgets that the main window wraps in a QMdiSubWindow (and
// that tests show on their own). Their "Fechar" closes whichever frame holds them; the
// frame asks the widget first, so a widget's closeEvent can still refuse.
inline void closeMdiChild(QWidget *child)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
        frame->close();
    else
        child->close();
}

} // namespace kelm
