#pragma once

// A sheet's size: its width (the fixed one it has, else its size hint's), and the height its
// content takes at that width, within its minimum and maximum and within the room its screen
// has, so a small screen gets a lower sheet whose body scrolls.

#include <QRect>
#include <optional>

class QWidget;

namespace quorvale::app {

// The available area of the screen `sheet` shows on (its window's screen): the screen less the
// desktop's panels. None in a developer-mode run, whose checks expect sheets whole.
std::optional<QRect> sheetScreenArea(const QWidget& sheet);

// The height the sheet itself may take in `area`: the area's less the frame the window manager
// draws around it (its window's frame until its own is known).
int sheetRoom(const QWidget& sheet, QRect area);

// Resizes `sheet` to its content, no taller than the room of its screen's area.
// QWidget::adjustSize() is no substitute: it caps a window at two thirds of the screen's height,
// which squeezes a tall sheet's rows on a small screen.
void fitSheetToContent(QWidget& sheet);
// The same within `roomHeight` (none: no bound).
void fitSheetToContent(QWidget& sheet, std::optional<int> roomHeight);

}  // namespace quorvale::app
