#pragma once

#include <QString>

namespace kelm
{

// Where "Guia do usuário" is read: the HTML guide installed with the package
// (<prefix>/share/doc/kelm/guia/index.html beside <prefix>/bin), the HTML built in a package
// build tree, or else the guide's Markdown folder of the source tree. Empty when none is there.
QString userGuidePath(const QString &applicationDir);

// Shown when no guide is found.
QString userGuideMissingMessage();

} // namespace kelm
