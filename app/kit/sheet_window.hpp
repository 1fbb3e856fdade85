#pragma once

// The preparation every sheet's window gets when the window's sheet host opens it.

class QWidget;

namespace quorvale::app {

// With a test environment installed, hands `window` to it (the self-check makes it invisible
// and click-through); otherwise, and for no window, does nothing.
void prepareSheetWindow(QWidget* window);

}  // namespace quorvale::app
