#pragma once

#include "files/gfipgravacao.h"

namespace kelm
{

// The GFIP command of the desktop: the file (files/gfipgravacao.h), then the preview of the
// GFIP report, which is printed even when the file was not saved. It lives beside the
// reports, above the file writer, because it prints one.
GfipResultado gerarGfip(TdmPrincipal &dm, Interaction &ui, const GfipCompetencia &competencia);

} // namespace kelm
