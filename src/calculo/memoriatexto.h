#pragma once

// The "memória de cálculo" as lines of text: the tables used, then every item with its
// base, each discount and the rule and table row behind it.
#include <QStringList>

namespace kelm::calculo
{

struct MemoriaCalculo;

QStringList textoMemoria(const MemoriaCalculo &memoria);

} // namespace kelm::calculo
