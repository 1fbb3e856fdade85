#pragma once

// The application's benchmarks need a Qt application object, on the offscreen platform unless
// the environment names another; the first benchmark that asks makes it, for the whole run.

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>

#include "app/kit/theme.hpp"

namespace quorvale::bench {

inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "quorvale_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *application;
}

// The application with the interface kit's theme installed, once for the whole run, for the
// benchmarks that paint the kit's widgets.
inline QApplication& themedQtApplication() {
  static QApplication& application = [] -> QApplication& {
    QApplication& made = qtApplication();
    app::Theme::install(made);
    return made;
  }();
  return application;
}

// Runs the event loop until `done` holds or `limit` has passed; a timer of its own wakes the
// loop, so it waits for events instead of spinning.
template <typename Done>
bool runEventsUntil(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  QTimer wake;
  wake.setInterval(std::chrono::milliseconds(5));
  wake.start();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace quorvale::bench
