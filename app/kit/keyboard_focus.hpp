#pragma once

// Keyboard focus for the kit's self-painted controls. A control is a stop of the Tab order
// but a click does not move the focus to it, so the timeline or a field keeps the keys it had.
// Its ring shows while the keyboard put the focus there (Tab, Shift+Tab, a shortcut, or a key
// pressed on it). Focus handed out otherwise (a window opening on its first control, a menu
// closing on its button) shows the ring when the last thing the user did was press a key, so a
// keyboard user sees where the keys now go, and not after a click.
//
// Return, in every window, presses the focused button, the kit's or Qt's, as Linux desktops
// have it; a sheet's or dialog's default button only when no button has the focus (a button
// that opens a menu counts as none). Either acts on the press: a held key's repeats press
// nothing more.

#include <Qt>

class QPainter;
class QRectF;
class QWidget;

namespace quorvale::app {

// Whether focus arriving for `reason` shows its ring: always from Tab, Shift+Tab or a
// shortcut, never from a click, otherwise when the user last pressed a key rather than the
// pointer.
bool focusArrivesVisibly(Qt::FocusReason reason);

// Makes `control` a Tab stop that repaints when its focus or its ring changes.
void takeKeyboardFocus(QWidget* control);

// True while `control` has focus and shows it as a ring.
bool showsFocusRing(const QWidget* control);

// The first control inside `within` that Tab stops at now (shown, enabled, a Tab stop), in its
// window's Tab order; none when it holds none.
QWidget* firstTabStop(const QWidget& within);

// Strokes the ring 2 points wide inside `rect`, rounded by `radius`, when `control` shows it.
// `onAccent` is for a control filled with the accent, where an accent ring would not show.
void paintFocusRing(QPainter& painter, const QWidget* control, const QRectF& rect, double radius,
                    bool onAccent = false);

}  // namespace quorvale::app
