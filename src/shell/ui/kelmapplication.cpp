#include "shell/ui/kelmapplication.h"

#include "common/kelmerror.h"
#include "widgets/widgetinteraction.h"

namespace kelm
{

KelmApplication::KelmApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool KelmApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt cannot carry an exception through its event loop: a stop that escaped a slot would
    // end the program and lose whatever the person had open. It is shown as an error instead
    // and the event counts as not handled. Anything that is not a KelmError is a defect and
    // still ends the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (const KelmError &error) {
        WidgetInteraction(activeWindow()).error(error.message());
        return false;
    }
}

} // namespace kelm
