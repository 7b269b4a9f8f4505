#pragma once

class QDialog;

namespace vantora {

class FocusRingView;
class Theme;

// Dresses a dialog in the window's look: the window's style (which the
// application then uses), the theme's colours in every role, the body font
// for its texts and buttons, and the drawn focus ring around whichever
// control of the dialog has the keyboard focus. Call it before the
// dialog's controls are made, so that they take its font; a control that
// sets its own font takes the dialog's font() instead. Main thread only.
void dressDialog(QDialog& dialog, const Theme& theme);

// The ring a dressed dialog draws, or null for an undressed one.
FocusRingView* dialogFocusRing(const QDialog& dialog);

}  // namespace vantora
