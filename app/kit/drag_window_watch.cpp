/*
 * Holds its event filter on one window at a time and calls the stored callback when that window is
 * blocked, deactivated or hidden. The event itself still travels on.
 */
#include "app/kit/drag_window_watch.hpp"

#include <QEvent>

namespace quorvale::app {

void DragWindowWatch::watch(QWidget* window) {
  stop();
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

void DragWindowWatch::stop() {
  // `window_` is a QPointer, so a window destroyed during the watch reads as null here.
  if (window_) window_->removeEventFilter(this);
  window_ = nullptr;
}

bool DragWindowWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::WindowBlocked:  // a sheet or dialog took the pointer
      case QEvent::WindowDeactivate:
      case QEvent::Hide:
        if (lost_) lost_();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quorvale::app
