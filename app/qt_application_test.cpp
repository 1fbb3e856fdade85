// The application tests share one QApplication for the whole run, made before the first test,
// on the offscreen platform unless the environment names another.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/settings/preferences.hpp"

namespace qt_application_test {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[20] = "quorvale_app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

// Each test starts with shared preferences in memory, unless it puts its own in place: made
// on first use instead, they would read and write the user's own file, and their text size
// would replace the one a test set, in the middle of the test, whenever some view first asks
// for them.
class SharedPreferencesInMemory : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    using quorvale::app::Preferences;
    if (Preferences::existingShared() == nullptr)
      Preferences::replaceShared(std::make_unique<Preferences>(std::filesystem::path()));
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

[[maybe_unused]] const bool listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SharedPreferencesInMemory);
  return true;
}();

}  // namespace qt_application_test
