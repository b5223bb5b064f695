#pragma once

#include <initializer_list>

class QAbstractButton;
class QDialog;
class QWidget;

namespace kelm
{

class EditSession;
class Interaction;

// Asked before Esc throws away what was typed (the "Cancelar" button itself does not ask).
inline constexpr char16_t PerguntaDescartar[] = u"Descartar o que foi digitado e não foi salvo?";

// Enables an editing page's buttons as `session` allows: `save` and `cancel` while the row
// has changes that are not written yet, then each of `whileUnchanged`, in the order given,
// only while it has none. The order is the window's: disabling the button that has the focus
// hands the focus on to the next one that is still enabled.
void enableEditButtons(const EditSession &session, QWidget *save, QWidget *cancel,
                       std::initializer_list<QWidget *> whileUnchanged);

// The standard keys of an editing page: Ctrl+S presses `save` and Esc presses `cancel`
// (either may be null), each only while its button is enabled, from anywhere on `page`. A key
// is pressed by mistake more easily than a button: with `ask`, Esc first asks PerguntaDescartar.
void addEditShortcuts(QWidget *page, QAbstractButton *save, QAbstractButton *cancel,
                      Interaction *ask = nullptr);

// The same keys in a dialog that edits rows: Esc cancels the row being edited, and closes the
// dialog as usual when nothing is being edited.
void addDialogEditShortcuts(QDialog *dialog, QAbstractButton *save, QAbstractButton *cancel);

} // namespace kelm
