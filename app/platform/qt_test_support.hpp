#pragma once

// Test support for objects that live on the GUI thread: an application object for the test's
// length (unless one exists already), and an event loop run until a condition holds.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>

namespace quorvale::app::qt_test {

class TestApplication {
 public:
  TestApplication() {
    if (QCoreApplication::instance() == nullptr)
      own_ = std::make_unique<QApplication>(argc_, argv_);
  }

 private:
  int argc_ = 1;
  char name_[20] = "quorvale_app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> own_;
};

// Delivers events until `done` holds or `limit` has passed; returns whether it holds.
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

// Delivers events for `span`, for checks that something does not happen.
inline void processEventsFor(std::chrono::milliseconds span) {
  processEventsUntil([] { return false; }, span);
}

// Delivers the events already posted (and the zero-delay timers they start).
inline void processPendingEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Clicks `widget` through its window, as the window system delivers a user's click: a window
// that a modal one blocks does not receive it.
inline void clickThroughWindow(QWidget& widget) {
  QWidget* top = widget.window();
  QWindow* handle = top->windowHandle();
  if (handle == nullptr) return;
  const QPoint at = widget.mapTo(top, widget.rect().center());
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace quorvale::app::qt_test
