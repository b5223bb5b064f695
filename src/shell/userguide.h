#pragma once

#include <QString>

namespace kelm
{

// Where "Guia do usuário" is read: the HTML guide installed with the package
// (<prefix>/share/doc/kelm/guia/index.html beside <prefix>/bin), the HTML built in a package
// build tree, or else the guide's Markdown folder of the source tree. Empty when none is there.
QString userGuidePath(const QString &applicationDir);

// The guide's `page` ("folhas" for folhas.html, or folhas.md in the source tree) where the
// guide has it; else the guide's first page, as userGuidePath.
QString userGuidePage(const QString &applicationDir, const QString &page);

// Shown when no guide is found.
QString userGuideMissingMessage();

} // namespace kelm
