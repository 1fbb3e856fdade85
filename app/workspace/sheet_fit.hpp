#pragma once

// A sheet's size: its width (the fixed one it has, else its size hint's), and the height its
// content takes at that width, within its minimum and maximum.

class QWidget;

namespace quorvale::app {

// Resizes `sheet` to its content. QWidget::adjustSize() is no substitute: it caps a window at
// two thirds of the screen's height, which squeezes a tall sheet's rows on a small screen.
void fitSheetToContent(QWidget& sheet);

}  // namespace quorvale::app
