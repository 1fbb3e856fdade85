#pragma once

// The standard editing commands of a window (Cut, Copy, Paste, Select All), for the text field
// that has the focus in it: a line edit (a spin box's too), a rich or a plain text edit.

class QWidget;

namespace quorvale::app {

enum class TextCommand { cut, copy, paste, selectAll };

// True when a focused text field of `window` took the command. Cut and Paste change nothing in
// a read-only field but still count as taken; Select All is left to the window there.
bool sendToFocusedText(QWidget& window, TextCommand command);

}  // namespace quorvale::app
