#pragma once

// The application's benchmarks need a Qt application object, on the offscreen platform unless
// the environment names another; the first benchmark that asks makes it, for the whole run.

#include <QApplication>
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

}  // namespace quorvale::bench
