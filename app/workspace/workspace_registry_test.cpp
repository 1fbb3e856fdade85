/*
 * Checks that the window registry stays one-to-one through re-registration, destruction and
 * removal, and that ObservationLoop gathers changes into one later reaction. The loop test changes
 * an EditorState and runs the event loop by hand, so it decides exactly when a pending reaction
 * may run.
 */
#include "app/workspace/workspace_registry.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/editor/editor_state.hpp"
#include "app/work/observation_loop.hpp"

namespace quorvale::app {
namespace {

TEST(WorkspaceRegistry, KeepsOneEntryPerWindowAndWorkspaceAndForgetsWhatWent) {
  // A registry of its own keeps these entries out of the process-wide one.
  WorkspaceRegistry registry;
  QWidget window1, window2;
  QObject a, b;
  auto c = std::make_unique<QObject>();

  registry.registerWindow(&a, &window1);
  // Taking over the window evicts the first workspace entirely, so the lookup from its side finds
  // nothing either.
  registry.registerWindow(&b, &window1);
  EXPECT_EQ(registry.workspace(&window1), &b);
  EXPECT_EQ(registry.window(&a), nullptr);
  EXPECT_EQ(registry.allWorkspaces(), std::vector<QObject*>{&b});

  registry.registerWindow(&b, &window2);  // moved to another window
  EXPECT_EQ(registry.workspace(&window1), nullptr);
  EXPECT_EQ(registry.window(&b), &window2);

  registry.registerWindow(c.get(), &window1);
  EXPECT_EQ(registry.allWorkspaces(), (std::vector<QObject*>{&b, c.get()}));
  c.reset();  // gone without being removed
  EXPECT_EQ(registry.workspace(&window1), nullptr);
  EXPECT_EQ(registry.allWorkspaces(), std::vector<QObject*>{&b});

  registry.remove(&b);
  EXPECT_EQ(registry.window(&b), nullptr);
  EXPECT_TRUE(registry.allWorkspaces().empty());
}

TEST(ObservationLoop, ReactsOncePerBurstAfterTheChangesAndStopsWhenOff) {
  EditorState state;
  int reactions = 0;
  std::int64_t seen = -1;
  ObservationLoop loop([&] {
    ++reactions;
    seen = state.playheadFrame();
  });
  loop.watch(&state, &EditorState::playheadFrameChanged);
  loop.watch(&state, &EditorState::layoutChanged);

  state.setPlayheadFrame(1);
  state.setPlayheadFrame(2);
  state.setTimelineViewportWidth(400);  // not watched
  EXPECT_EQ(reactions, 0);              // never inside the change
  QCoreApplication::processEvents();
  EXPECT_EQ(reactions, 1);
  // The reaction reads the state when it runs, so it sees the last of the two values.
  EXPECT_EQ(seen, 2);

  state.setPlayheadFrame(3);
  // Switching off also cancels the reaction already pending from frame 3, and the change to 4
  // schedules none.
  loop.setActive(false);
  QCoreApplication::processEvents();
  state.setPlayheadFrame(4);
  QCoreApplication::processEvents();
  EXPECT_EQ(reactions, 1);

  // Released with a reaction pending: nothing runs.
  auto released = std::make_unique<ObservationLoop>([&] { ++reactions; });
  released->watch(&state, &EditorState::playheadFrameChanged);
  state.setPlayheadFrame(5);
  released.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(reactions, 1);
}

}  // namespace
}  // namespace quorvale::app
