#pragma once

// Keyboard focus for the kit's self-painted controls. A control is a stop of the Tab order
// but a click does not move the focus to it, so the timeline or a field keeps the keys it had.
// Its ring shows only while the keyboard put the focus there (Tab, Shift+Tab, a shortcut, or a
// key pressed on it), not when a window hands focus to its first control on opening.

class QPainter;
class QRectF;
class QWidget;

namespace quorvale::app {

// Makes `control` a Tab stop that repaints when its focus or its ring changes.
void takeKeyboardFocus(QWidget* control);

// True while `control` has focus and shows it as a ring.
bool showsFocusRing(const QWidget* control);

// Strokes the ring 2 points wide inside `rect`, rounded by `radius`, when `control` shows it.
// `onAccent` is for a control filled with the accent, where an accent ring would not show.
void paintFocusRing(QPainter& painter, const QWidget* control, const QRectF& rect, double radius,
                    bool onAccent = false);

}  // namespace quorvale::app
