#pragma once

namespace kelm::cli
{

// Whether the command paints a report: "report", and "gfip" when asked for its report's PDF.
bool paintsReport(int argc, char **argv);

// Replaces this process by kelm-relatorios (beside this program, or the one KELM_RELATORIOS
// names) with the same arguments; returns only when that cannot be done, with the exit code
// after saying why.
int handOverToReports(char **argv);

} // namespace kelm::cli
