#pragma once

// Test support: a real document window, shown and active, with the process's own key router
// as the application installs it, over a timeline of generated clips, for tests that work it
// from the keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/keys/key_router.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app::testing {

class DocumentWindowKeysTest : public ::testing::Test {
 protected:
  explicit DocumentWindowKeysTest(int clips) {
    Preferences::replaceShared(std::make_unique<Preferences>(std::filesystem::path()));
    Preferences::shared().setHasCompletedOnboarding(true);
    Preferences::shared().setHasSeenTour(true);
    DocumentWindowRoot::resetFirstWindowForTests();
    delete KeyRouter::installed();
    KeyRouter::install({});
    window = controller.newDocument();
    window->resize(1280, 800);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return WorkspaceRegistry::shared().workspaceAs<Workspace>(window) != nullptr; },
        5000));
    workspace = WorkspaceRegistry::shared().workspaceAs<Workspace>(window);
    window->document().replaceProject(testing_support::timeline(clips, 30));
    QCoreApplication::processEvents();
  }
  ~DocumentWindowKeysTest() override {
    if (workspace != nullptr) workspace->stopPlayback();
    window->undoStack().setClean();
    window->close();
    delete window;
    delete KeyRouter::installed();
    Preferences::replaceShared(nullptr);
  }

  template <class T = QWidget>
  T* named(const QString& name) const {
    return window->findChild<T*>(name);
  }
  QWidget* focus() const { return QApplication::focusWidget(); }
  // A key pressed where the keyboard is: on the focused widget, else on the window.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = focus();
    QTest::keyClick(to != nullptr ? to : window, key, modifiers);
    QCoreApplication::processEvents();
  }

  QTemporaryDir folder;
  DocumentController controller{
      RecentProjects(std::filesystem::path(folder.path().toStdString()) / "recent.json")};
  MainWindow* window = nullptr;
  Workspace* workspace = nullptr;
};

}  // namespace quorvale::app::testing
