#pragma once

// The "memória de cálculo" of a sheet as a printable report: one line of the memória per
// printed line, landscape so that the longest lines fit.
#include "reports/report.h"

namespace kelm
{

class TdmPrincipal;

namespace calculo
{
struct MemoriaCalculo;
}

inline const QString TituloMemoriaCalculo = QStringLiteral("Memória de Cálculo das Retenções");

Report buildMemoriaCalculoReport(TdmPrincipal &dm, const calculo::MemoriaCalculo &memoria);

} // namespace kelm
