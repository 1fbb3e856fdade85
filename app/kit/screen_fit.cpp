#include "app/kit/screen_fit.hpp"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvale::app {

QSize fittedSize(QSize wanted, QSize area, QMargins frame) {
  const QSize room(area.width() - frame.left() - frame.right(),
                   area.height() - frame.top() - frame.bottom());
  return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
}

QPoint fittedPosition(QRect frame, QRect area) {
  const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
  return {x, y};
}

namespace {

QMargins frameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// Fits its window as it shows and, when the window manager's frame was not known yet (Qt
// learns it some events after the window is mapped), once more when it arrives; then it goes,
// so that sizes asked for later stand as asked.
class ScreenFitter : public QObject {
 public:
  explicit ScreenFitter(QWidget& window) : QObject(&window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_ || done_) return false;
    const QEvent::Type type = event->type();
    const bool shown = type == QEvent::Show;
    if (!shown && !(shownOnce_ && (type == QEvent::Move || type == QEvent::Resize))) return false;
    const bool framed = !frameOf(window_).isNull();
    if (shown || framed) {
      shownOnce_ = true;
      if (!window_.isMaximized() && !window_.isFullScreen())
        if (const QScreen* screen = window_.screen())
          fitWithin(window_, screen->availableGeometry());
    }
    if (framed) {
      done_ = true;
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
  bool shownOnce_ = false;
  bool done_ = false;
};

}  // namespace

void fitWithin(QWidget& window, QRect area) {
  const QMargins frame = frameOf(window);
  if (auto* follower = dynamic_cast<ScreenRoomFollower*>(&window)) {
    follower->followScreenRoom(
        fittedSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), area.size(), frame));
    if (QLayout* layout = window.layout()) layout->activate();  // the window's minimum follows
  }
  const QSize size = fittedSize(window.size(), area.size(), frame);
  if (size != window.size()) window.resize(size);
  const QRect outer = window.frameGeometry();
  if (!window.isVisible()) return;  // the window manager places it
  const QPoint place = fittedPosition(outer, area);
  if (place != outer.topLeft()) window.move(place);
}

void keepWithinScreen(QWidget& window) {
  if (const QScreen* screen = window.screen()) fitWithin(window, screen->availableGeometry());
  window.installEventFilter(new ScreenFitter(window));
}

}  // namespace quorvale::app
