#pragma once

#include <initializer_list>

class QAbstractButton;
class QDialog;
class QWidget;

namespace kelm
{

class EditSession;

// Enables an editing page's buttons as `session` allows: `save` and `cancel` while the row
// has changes that are not written yet, then each of `whileUnchanged`, in the order given,
// only while it has none. The order is the window's: disabling the button that has the focus
// hands the focus on to the next one that is still enabled.
void enableEditButtons(const EditSession &session, QWidget *save, QWidget *cancel,
                       std::initializer_list<QWidget *> whileUnchanged);

// The standard keys of an editing page: Ctrl+S presses `save` and Esc presses `cancel`
// (either may be null), each only while its button is enabled, from anywhere on `page`.
void addEditShortcuts(QWidget *page, QAbstractButton *save, QAbstractButton *cancel);

// The same keys in a dialog that edits rows: Esc cancels the row being edited, and closes the
// dialog as usual when nothing is being edited.
void addDialogEditShortcuts(QDialog *dialog, QAbstractButton *save, QAbstractButton *cancel);

} // namespace kelm
