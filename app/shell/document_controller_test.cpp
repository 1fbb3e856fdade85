#include "app/shell/document_controller.hpp"

#include <gtest/gtest.h>

#include <QPointer>
#include <filesystem>
#include <vector>

#include "app/settings/preferences_test_support.hpp"
#include "app/shell/main_window.hpp"

namespace quorvale::app {
namespace document_controller_test {

// Every window the controller made goes with it, however many it holds and whether or not
// they were closing, their deletion still queued: none is left to outlive the preferences it
// reads.
TEST(DocumentControllerLifetime, EveryWindowGoesWithTheController) {
  const testing::ScopedSharedPreferences preferences;
  struct Case {
    int open;
    int closing;
  };
  for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{5, 0}, Case{0, 1}, Case{2, 2}}) {
    std::vector<QPointer<MainWindow>> windows;
    {
      DocumentController controller{RecentProjects(std::filesystem::path())};
      for (int i = 0; i < c.open + c.closing; ++i) windows.emplace_back(controller.newDocument());
      for (int i = 0; i < c.closing; ++i) windows[static_cast<std::size_t>(i)]->close();
      EXPECT_EQ(controller.windows().size(), static_cast<std::size_t>(c.open));
    }
    for (const QPointer<MainWindow>& window : windows)
      EXPECT_TRUE(window.isNull()) << c.open << " open, " << c.closing << " closing";
  }
}

}  // namespace document_controller_test
}  // namespace quorvale::app
