// kelm-cli: the headless commands over the data library. It links no painting library, so a
// file command starts without Qt Gui and what that loads (fonts, shaping, the windowing
// system); the commands that print a report are handed over to kelm-relatorios.
#include "cli/command.h"
#include "cli/handover.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    if (kelm::cli::paintsReport(argc, argv))
        return kelm::cli::handOverToReports(argv);
    const QCoreApplication app(argc, argv);
    return kelm::cli::dispatch(kelm::cli::fileCommands());
}
