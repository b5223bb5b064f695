#pragma once

class QWidget;

namespace kelm
{

// Makes Tab follow the layouts of `root`: top to bottom and left to right, a group (a group
// box, a column of a layout, a tab page) whole before the next one, as a person reads the
// window. For windows whose fields were not created in that order; call it once the layouts
// are complete. Widgets outside every layout keep their place.
void orderTabsAsLaidOut(QWidget *root);

} // namespace kelm
