#pragma once

// For the harness's own tests: the one application object of the test process, and a way to
// run a routine on its event loop the way a self-check run does (started from a zero timer,
// the loop left when the routine ends).

#include <QApplication>
#include <QTimer>

#include "devmodes/selfcheck/harness/task.hpp"

namespace quorvale::selfcheck::testing {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "quorvale_devmodes_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole process: Qt allows one application object, and tests share it.
  // Tests of lower folders in the same binary may have made it first.
  static QApplication* app = QCoreApplication::instance()
                                 ? static_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

// Runs `task` on the event loop until it ends; its outcome.
template <class T>
Outcome<T> runOnEventLoop(Task<T> task) {
  QApplication& app = application();
  Outcome<T> result;
  QTimer::singleShot(0, &app, [&] {
    startDetached(std::move(task), [&](Outcome<T> outcome) {
      result = std::move(outcome);
      QCoreApplication::exit(0);
    });
  });
  QApplication::exec();
  return result;
}

}  // namespace quorvale::selfcheck::testing
