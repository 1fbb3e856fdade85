#pragma once

// For the snapshot mode's own tests: the test process's one application object, and the
// shared preferences kept in memory so no test writes a file.

#include <memory>

#include "app/settings/preferences.hpp"
#include "devmodes/shared/test_application.hpp"

namespace quorvale::devmodes::snapshots::testing {

inline QApplication& application() {
  return devmodes::testApplication();
}

inline app::Preferences& memoryPreferences() {
  application();
  if (app::Preferences* shared = app::Preferences::existingShared();
      shared == nullptr || !shared->file().empty())
    app::Preferences::replaceShared(std::make_unique<app::Preferences>(std::filesystem::path()));
  return app::Preferences::shared();
}

}  // namespace quorvale::devmodes::snapshots::testing
