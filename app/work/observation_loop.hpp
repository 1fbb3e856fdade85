#pragma once

// Lets a view that paints by hand react to changes of observable objects: it is given the
// change signals to watch (Qt has no read tracking), and any burst of them leads to one
// reaction, in a queued call after the changes were stored.

#include <QObject>
#include <functional>

namespace quorvale::app {

class ObservationLoop : public QObject {
  Q_OBJECT

 public:
  explicit ObservationLoop(std::function<void()> onChange, QObject* parent = nullptr);

  template <class Sender, class Signal>
  void watch(const Sender* sender, Signal signal) {
    connect(sender, signal, this, &ObservationLoop::scheduleFire);
  }

  bool isActive() const { return active_; }
  // Off: a pending reaction does nothing and none follows.
  void setActive(bool active) { active_ = active; }

 private:
  void scheduleFire();
  void fire();

  std::function<void()> onChange_;
  bool active_ = true;
  bool scheduled_ = false;
};

}  // namespace quorvale::app
