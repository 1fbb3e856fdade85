#pragma once

// For the harness's own tests: the one application object of the test process, and a way to
// run a routine on its event loop the way a self-check run does (started from a zero timer,
// the loop left when the routine ends).

#include <QApplication>
#include <QTimer>

#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/shared/test_application.hpp"

namespace quorvale::selfcheck::testing {

inline QApplication& application() {
  return devmodes::testApplication();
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
