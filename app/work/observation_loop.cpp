#include "app/work/observation_loop.hpp"

namespace quorvale::app {

ObservationLoop::ObservationLoop(std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {}

void ObservationLoop::scheduleFire() {
  if (scheduled_ || !active_) return;
  scheduled_ = true;
  // Queued on this object: a loop released before the call runs is never called.
  QMetaObject::invokeMethod(this, &ObservationLoop::fire, Qt::QueuedConnection);
}

void ObservationLoop::fire() {
  scheduled_ = false;
  if (active_) onChange_();
}

}  // namespace quorvale::app
