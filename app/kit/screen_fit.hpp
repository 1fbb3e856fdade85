#pragma once

// A window opens within its screen's available area (the screen less the desktop's panels),
// whatever size it asks for: a smaller screen gets a smaller window, down to the window's
// minimum.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorvale::app {

// The content size of a window that wants `wanted` with `frame` drawn around it, no larger
// than `area` with the frame.
QSize fittedSize(QSize wanted, QSize area, QMargins frame);
// Where a window's frame `frame` goes so that it lies within `area`: where it is when it does,
// else moved in just enough (to the area's top left when it is larger).
QPoint fittedPosition(QRect frame, QRect area);

// A window whose minimum can give way to a small screen: told the room its screen's area leaves
// it (the area less its frame) before it is fitted there, it lowers its minimum to that room.
class ScreenRoomFollower {
 public:
  virtual void followScreenRoom(QSize room) = 0;

 protected:
  ~ScreenRoomFollower() = default;
};

// Fits `window` to the available area of its screen now, and again once, as it shows, when the
// window manager has put its frame around it and the frame's size is known.
void keepWithinScreen(QWidget& window);
// Fits `window`, with the frame it has now, into `area`.
void fitWithin(QWidget& window, QRect area);

}  // namespace quorvale::app
