#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

namespace kelm
{

// The desktop theme's icon `name`; where the theme has none, the style's `fallback`, read only
// when the icon is first drawn: the style's own icons are decoded from every size they come in
// (a tenth of the start-up before the log-in window).
QIcon themeIconOrStandard(const QString &name, QStyle::StandardPixmap fallback);

} // namespace kelm
