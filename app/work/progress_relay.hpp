#pragma once

// Carries the progress of background work to the GUI thread without flooding it: a worker
// reports as often as it likes, at most one delivery is pending at any time, and it carries
// the newest value. Once the work's end is being applied on the GUI thread (`finish`), a
// delivery still pending delivers nothing, so no late progress follows the end.

#include <QCoreApplication>
#include <QMetaObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorvale::app {

template <class Progress>
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay<Progress>> {
 public:
  using Deliver = std::function<void(const Progress&)>;

  // `deliver` runs on the GUI thread; it should hold what it updates without keeping it alive.
  static std::shared_ptr<ProgressRelay> make(Deliver deliver) {
    return std::shared_ptr<ProgressRelay>(new ProgressRelay(std::move(deliver)));
  }

  // From any thread.
  void report(Progress progress) {
    bool wasQueued = false;
    {
      const std::lock_guard lock(mutex_);
      latest_ = std::move(progress);
      wasQueued = std::exchange(queued_, true);
    }
    if (wasQueued) return;
    // The application object outlives every window, so a drain posted to it always runs (or
    // is dropped with the process); the relay keeps itself alive until then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = this->shared_from_this()] { self->drain(); },
        Qt::QueuedConnection);
  }

  // On the GUI thread, as the work's end is applied.
  void finish() {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }

  // Whether a drain is posted and has not run yet (for tests and measurements).
  bool isQueued() {
    const std::lock_guard lock(mutex_);
    return queued_;
  }

 private:
  explicit ProgressRelay(Deliver deliver) : deliver_(std::move(deliver)) {}

  void drain() {
    std::optional<Progress> progress;
    {
      const std::lock_guard lock(mutex_);
      queued_ = false;
      if (finished_) return;
      progress = latest_;
    }
    if (progress && deliver_) deliver_(*progress);
  }

  std::mutex mutex_;
  bool queued_ = false;
  bool finished_ = false;
  std::optional<Progress> latest_;
  Deliver deliver_;  // touched on the GUI thread only
};

}  // namespace quorvale::app
