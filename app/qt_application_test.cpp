// One QApplication for every test of the application, made before the first test runs: widgets,
// fonts and pixmaps need it, and Qt allows one per process.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/kit/theme.hpp"

namespace {

class QtApplication : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "quorvale_app_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
    quorvale::app::Theme::install(*application_);
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
  }

 private:
  QApplication* application_ = nullptr;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
