#pragma once

// Hands results from worker threads to an object on the GUI thread that may be destroyed
// while the work runs. The receiver closes the relay in its destructor; a worker posts only
// while the relay is open, under the relay's lock, so it never posts to a destroyed object,
// and what it posted before is dropped with the receiver's pending events. The posted call
// also checks a QPointer on the GUI thread before it touches the receiver.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>
#include <utility>

namespace quorvale::app {

template <class Receiver>
class GuiRelay {
 public:
  explicit GuiRelay(Receiver* receiver) : receiver_(receiver), guard_(receiver) {}

  // GUI thread, from the receiver's destructor: nothing posted afterwards reaches it.
  void close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
  }

  // Any thread: calls `deliver(receiver)` on the receiver's thread if it still exists then.
  template <class Deliver>
  void post(Deliver deliver) {
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) return;
    QMetaObject::invokeMethod(
        receiver_,
        [guard = guard_, deliver = std::move(deliver)]() mutable {
          if (auto* target = guard.data()) deliver(*target);
        },
        Qt::QueuedConnection);
  }

 private:
  std::mutex mutex_;
  Receiver* receiver_;
  QPointer<Receiver> guard_;
};

template <class Receiver>
std::shared_ptr<GuiRelay<Receiver>> makeGuiRelay(Receiver* receiver) {
  return std::make_shared<GuiRelay<Receiver>>(receiver);
}

}  // namespace quorvale::app
