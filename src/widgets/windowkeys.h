#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QKeySequence;
class QLineEdit;
class QWidget;

namespace kelm
{

// `keys` presses `button` from anywhere on `window`, only while the button is enabled and shown.
void pressOnKeys(QWidget *window, const QKeySequence &keys, QAbstractButton *button);

// Ctrl+F puts the focus in `box`, its text selected so typing replaces it, from anywhere on `window`.
void addFindShortcut(QWidget *window, QLineEdit *box);
// The same for a window whose search box depends on what it shows: `box` gives it (brought
// into view if it has to be), or null when there is none at the moment.
void addFindShortcut(QWidget *window, std::function<QLineEdit *()> box);

// Ctrl+P presses `button` (a print button, perhaps with its menu) from anywhere on `window`.
void addPrintShortcut(QWidget *window, QAbstractButton *button);

// The page of the user guide that explains `window` ("cadastros", "folhas"...): F1 opens it.
// A dialog gets its own F1, since a modal dialog keeps the keys from the main window.
void setGuidePage(QWidget *window, const QString &page);

// What F1 on a dialog runs: the main window's "Guia do usuário". Empty: F1 does nothing there.
void setGuideOpener(std::function<void()> open);

// The guide page of `widget` or of the nearest window around it that has one; empty when none has.
QString guidePage(const QWidget *widget);

} // namespace kelm
