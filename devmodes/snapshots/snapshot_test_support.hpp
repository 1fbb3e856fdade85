#pragma once

// For the snapshot mode's own tests: the test process's one application object, and the
// shared preferences kept in memory so no test writes a file.

#include <QApplication>
#include <memory>

#include "app/workspace/preferences.hpp"

namespace quorvale::devmodes::snapshots::testing {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "quorvale_devmodes_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QCoreApplication::instance()
                                 ? static_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

inline app::Preferences& memoryPreferences() {
  application();
  if (app::Preferences* shared = app::Preferences::existingShared();
      shared == nullptr || !shared->file().empty())
    app::Preferences::replaceShared(std::make_unique<app::Preferences>(std::filesystem::path()));
  return app::Preferences::shared();
}

}  // namespace quorvale::devmodes::snapshots::testing
