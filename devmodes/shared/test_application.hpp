#pragma once

// For the developer modes' own tests: the one application object of the test process.

#include <QApplication>

namespace quorvale::devmodes {

inline QApplication& testApplication() {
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

}  // namespace quorvale::devmodes
