/*
 * Checks which parts of a windowless workspace belong to the process and which to it alone. Two
 * made side by side use the same preferences and thumbnails but differ in renderer and undo stack,
 * and a stack with an edit on it stays usable once its workspace is gone.
 */
#include "devmodes/shared/windowless_workspace.hpp"

#include <gtest/gtest.h>

#include <QPointer>

#include "app/settings/preferences.hpp"
#include "app/workspace/thumbnail_store.hpp"
#include "devmodes/shared/test_application.hpp"

namespace quorvale::devmodes {
namespace {

TEST(WindowlessWorkspace, SharesTheProcessServicesButNotItsRenderChain) {
  testApplication();
  auto first = makeWindowlessWorkspace(Project{});
  auto second = makeWindowlessWorkspace(Project{});
  EXPECT_EQ(&first->workspace().preferences(), &app::Preferences::shared());
  EXPECT_EQ(&first->workspace().thumbnails(), &app::ThumbnailStore::shared());
  EXPECT_EQ(&second->workspace().thumbnails(), &first->workspace().thumbnails());
  EXPECT_NE(first->renderer(), second->renderer());
  EXPECT_NE(&first->undoStack(), &second->undoStack());
  EXPECT_EQ(first->workspace().undoStack(), &first->undoStack());
  EXPECT_EQ(first->document().undoStack(), &first->undoStack());
}

TEST(WindowlessWorkspace, ItsUndoStackOutlivesIt) {
  testApplication();
  auto made = makeWindowlessWorkspace(Project{});
  ASSERT_TRUE(made->workspace().apply("Background", [](Project& p) { p.schemaVersion = 7; }));
  // QPointer turns null when its object is destroyed, so the assertion after the reset tells a
  // living stack from a stale address.
  QPointer<QUndoStack> stack(&made->undoStack());
  made.reset();
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->count(), 1);
  EXPECT_EQ(stack->undoText(), "Background");
  EXPECT_NE(std::find(windowlessUndoStacks().begin(), windowlessUndoStacks().end(), stack.data()),
            windowlessUndoStacks().end());
}

}  // namespace
}  // namespace quorvale::devmodes
