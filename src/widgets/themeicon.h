#pragma once

#include <QString>

class QIcon;

namespace kelm
{

// The desktop theme's icon of that freedesktop name ("document-print"), else KELM's own
// drawing of it: never a null icon for the names KELM draws (widgets/icons/).
QIcon themeIcon(const QString &name);

} // namespace kelm
