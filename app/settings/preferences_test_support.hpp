#pragma once

// For tests: shared preferences of the test's own for as long as one object lives. A fixture
// declares it before the windows, controllers and views that read the preferences, so those go
// first, as the application's windows go before its preferences.

#include <filesystem>
#include <memory>

#include "app/settings/preferences.hpp"

namespace quorvale::app::testing {

class ScopedSharedPreferences {
 public:
  // Kept in memory, unless the test hands in preferences over a file.
  explicit ScopedSharedPreferences(std::unique_ptr<Preferences> preferences =
                                       std::make_unique<Preferences>(std::filesystem::path())) {
    Preferences::replaceShared(std::move(preferences));
  }
  ~ScopedSharedPreferences() { Preferences::replaceShared(nullptr); }
  ScopedSharedPreferences(const ScopedSharedPreferences&) = delete;
  ScopedSharedPreferences& operator=(const ScopedSharedPreferences&) = delete;
};

}  // namespace quorvale::app::testing
