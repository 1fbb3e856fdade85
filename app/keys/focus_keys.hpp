#pragma once

// What the widget holding the keyboard focus does with the plain keys. The window's single-key
// commands (Space, J/K/L, the arrows…) act only while the focus is on a panel's canvas or on no
// control; a focused control keeps the keys it works with: a button its Space and Return, a
// picker, slider, grid, tab bar or menu button its arrows too, a text field every plain key.

#include <Qt>

class QWidget;

namespace quorvale::app {

enum class FocusKind {
  none,     // no focus, or a widget that is no control (a window, a container)
  canvas,   // a panel's canvas: the timeline, the monitor, the bin
  field,    // an editable text field
  button,   // pressed by Space or Return
  chooser,  // a picker, slider, grid, list, tab bar, menu button or scroll area
};

// Declares the kind of a self-painted widget whose Qt class says nothing about its keys.
void setFocusKind(QWidget* widget, FocusKind kind);

// The declared kind, else the one its Qt class implies; none for no widget.
FocusKind focusKind(const QWidget* widget);

// Whether a focused widget of that kind works with the key itself.
bool takesKey(FocusKind kind, int key, Qt::KeyboardModifiers modifiers);

// Whether the window's single-key commands act with that focus.
inline bool servesSingleKeys(FocusKind kind) {
  return kind == FocusKind::none || kind == FocusKind::canvas;
}

}  // namespace quorvale::app
