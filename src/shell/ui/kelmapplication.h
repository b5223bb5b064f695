#pragma once

#include <QApplication>

namespace kelm
{

// The desktop application. Windows show a stop of the core where they call it (see
// widgets/guarded.h); this only catches one that slipped past them.
class KelmApplication : public QApplication
{
public:
    KelmApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kelm
