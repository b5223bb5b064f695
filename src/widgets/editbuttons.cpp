#include "widgets/editbuttons.h"

#include "common/editsession.h"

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

} // namespace kelm
