// kelm-relatorios: kelm-cli with the reports, for the commands that print one ("report", and
// "gfip" with its report). kelm-cli hands those over, so that the others start without the
// painting libraries.
#include "cli/command.h"
#include "cli/relatorios/reportcommands.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Reports lay out and paint text, which needs the font machinery of a GUI application;
    // the command line shows no window, so that runs on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    kelm::cli::CommandMap commands = kelm::cli::fileCommands();
    kelm::cli::addReportCommands(commands);
    return kelm::cli::dispatch(commands);
}
