/*
 * Opens two document windows from one controller, gives only the first a two-clip 4K timeline with
 * a selection, and checks that each menu bar reports its own window's state. Items are found by
 * walking shown titles from the bar down, and each menu on the way gets its aboutToShow signal, as
 * if a user had opened it. The last step ends the second window's workspace and checks the bar
 * that remains.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/kit/menu_mnemonics.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/preferences_test_support.hpp"
#include "app/shell/app_commands.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app {
namespace app_commands_windows_test {

namespace fs = std::filesystem;

class AppCommandsWindowsTest : public ::testing::Test {
 protected:
  static Workspace* workspaceOf(MainWindow& window) {
    return static_cast<DocumentWindowRoot*>(window.centralWidget())->workspace();
  }

  // The item of the window's own bar at a path of titles.
  static QAction* item(MainWindow& window, const QStringList& path) {
    QList<QAction*> actions = window.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      // Cleared at each level, so a title missing here gives null instead of the parent menu's
      // action.
      found = nullptr;
      for (QAction* a : actions) {
        if (shownTitle(*a) == title) found = a;
      }
      if (!found) return nullptr;
      if (found->menu()) {
        // Emitted before the actions are read, so a menu that fills or updates itself on this
        // signal is seen in its current state.
        emit found->menu()->aboutToShow();
        actions = found->menu()->actions();
      }
    }
    return found;
  }

  const testing::ScopedSharedPreferences preferences;
  QTemporaryDir folder;
  // Declared after folder because its initializer reads the folder's path, and members are built
  // in declaration order.
  DocumentController controller{
      RecentProjects(fs::path(folder.path().toStdString()) / "recent.json")};
};

TEST_F(AppCommandsWindowsTest, EachWindowsBarFollowsItsOwnWorkspace) {
  MainWindow* first = controller.newDocument();
  MainWindow* second = controller.newDocument();
  for (MainWindow* window : {first, second}) {
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceOf(*window) != nullptr; }, 2000));
  }
  first->document().edit("Fill", [](Project& p) {
    p = testing_support::timeline(2, 30);
    p.sequence.setSize({3840, 2160});
  });
  // The selection below names a clip of the new timeline, so wait until the workspace shows both
  // clips.
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceOf(*first)->timeline().count == 2; }, 2000));
  workspaceOf(*first)->editor().setSelection({testing_support::clipID(0)});

  const QString uhd = QStringLiteral("4K UHD (3840 \u00D7 2160)");
  const QString hd = QStringLiteral("1080p 16:9 (1920 \u00D7 1080)");
  // The second round checks each window again after the other has been active, which would expose
  // state carried over from the last active window.
  for (int round = 0; round < 2; ++round) {
    for (MainWindow* window : {first, second}) {
      window->activateWindow();
      const bool full = window == first;
      EXPECT_EQ(item(*window, {"Edit", "Delete"})->isEnabled(), full);
      EXPECT_EQ(item(*window, {"File", "Export\u2026"})->isEnabled(), full);
      EXPECT_EQ(item(*window, {"Sequence", "Canvas", uhd})->isChecked(), full);
      EXPECT_EQ(item(*window, {"Sequence", "Canvas", hd})->isChecked(), !full);
    }
  }

  // The window's close takes its workspace: the bar falls back to the no-workspace rules.
  static_cast<DocumentWindowRoot*>(second->centralWidget())->windowDidDisappear();
  EXPECT_FALSE(item(*second, {"Help", "Take the Tour"})->isEnabled());
  EXPECT_TRUE(item(*second, {"Edit", "Select All"})->isEnabled());
  first->document().undoStack()->clear();
}

}  // namespace app_commands_windows_test
}  // namespace quorvale::app
