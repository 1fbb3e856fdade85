/*
 * Waits by running a local event loop, ended either by a repeating timer that tests a condition or
 * by a single shot.
 */
#include "devmodes/snapshots/snapshot_wait.hpp"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace quorvale::devmodes::snapshots {

bool waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit,
               std::chrono::milliseconds poll) {
  if (holds()) return true;
  const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
  QEventLoop loop;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(poll);
  bool held = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    held = holds();
    // The limit is noticed only at a poll, after the condition's test: limit 100 and poll 30 give
    // up near 120 ms.
    if (held || deadline.hasExpired()) loop.quit();
  });
  timer.start();
  loop.exec();
  return held;
}

void pauseFor(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace quorvale::devmodes::snapshots
