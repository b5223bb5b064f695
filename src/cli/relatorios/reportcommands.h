#pragma once

#include "cli/command.h"

namespace kelm::cli
{

int runReport(const Context &context);

// "report", and "gfip" able to print its report: the commands of kelm-relatorios.
void addReportCommands(CommandMap &commands);

} // namespace kelm::cli
