#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;

namespace kelm
{

// "&Funções": `caption` with the first letter that none of `taken` marks yet marked, word
// starts first, so every entry of a menu is reachable with Alt (or in the open menu) and one key.
QString withMnemonic(const QList<QAction *> &taken, const QString &caption);

// The same for every entry of `actions` that has no mark yet, in order, submenus included.
void addMnemonics(const QList<QAction *> &actions);

} // namespace kelm
