#include "app/shell/document_controller.hpp"

#include <gtest/gtest.h>

#include <QPointer>
#include <filesystem>
#include <vector>

#include "app/shell/main_window.hpp"
#include "app/workspace/preferences_test_support.hpp"

namespace quorvale::app {
namespace {

// Every window the controller holds goes with it, however many it holds: none is left to
// outlive the preferences it reads.
TEST(DocumentControllerLifetime, EveryWindowGoesWithTheController) {
  const testing::ScopedSharedPreferences preferences;
  for (const int count : {1, 2, 3, 5}) {
    std::vector<QPointer<MainWindow>> windows;
    {
      DocumentController controller{RecentProjects(std::filesystem::path())};
      for (int i = 0; i < count; ++i) windows.emplace_back(controller.newDocument());
    }
    for (const QPointer<MainWindow>& window : windows) EXPECT_TRUE(window.isNull()) << count;
  }
}

}  // namespace
}  // namespace quorvale::app
