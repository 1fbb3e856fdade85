// The harness's finders, mouse events and drops on a real document window, the way the main
// run drives it.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QMimeData>

#include "app/bin/bin_search_field.hpp"
#include "app/bin/media_bin_panel.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/asset_drag_payload.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "devmodes/selfcheck/harness/simulated_input.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::selfcheck {
namespace {

// Three photos (never read: none exists), one 3-frame clip each.
Project threeClips() {
  // The clips lie end to end and refer to their photos by id, so they cover positions 0 to 3, 3 to
  // 6 and 6 to 9. The tests pick their mouse points from these ranges.
  Project project;
  std::vector<MediaAsset> assets;
  std::vector<Clip> clips;
  for (int i = 1; i <= 3; ++i) {
    assets.push_back(MediaAsset(Uuid::random(), fmt::format("/nowhere/Sunrise 00{}.jpg", i),
                                std::nullopt, std::nullopt, 1920, 1080, 1000, std::nullopt,
                                std::nullopt, Date::fromUnixSeconds(0), std::nullopt));
    Clip clip;
    clip.assetID = assets.back().id;
    clip.durationFrames = 3;
    clips.push_back(clip);
  }
  project.assets = CowList<MediaAsset>(assets);
  project.clips = CowList<Clip>(clips);
  return project;
}

// The 0 carries no meaning; settle() discards the outcome.
Task<int> settleFor(const Waits& waits, Milliseconds time) {
  co_await sleep(waits, time);
  co_return 0;
}

// Each test gets a shown window of its own, filled with the three clips, and drives it through the
// canvas found in it. The workspace and canvas pointers are plain ones and must not be used once
// the window is gone.
class RealWindowTest : public ::testing::Test {
 protected:
  RealWindowTest() {
    testing::application();
    // The shared preferences are swapped before the window is made, so the window starts with the
    // test's own.
    app::Preferences::replaceShared(std::make_unique<app::Preferences>(std::filesystem::path()));
    window = controller.newDocument();
    window->resize(1440, 900);
    window->show();
    workspace = app::WorkspaceRegistry::shared().workspaceAs<app::Workspace>(window);
    workspace->replaceProject(threeClips(), QStringLiteral("Open"));
    // The event loop runs between the steps, so that work queued by the new project is done before
    // the zoom, and work queued by the zoom before the tests ask for positions.
    settle();
    workspace->zoomToFit();
    settle();
    // Null when the window holds no such view, which is why the tests that use the canvas assert
    // it first.
    canvas = viewsOf<app::TimelineCanvasView>(window).value(0);
  }
  ~RealWindowTest() override {
    // The window may already be gone, in which case the QPointer is null. Otherwise the undo stack
    // is marked clean before the close, so that it reports no unsaved steps.
    if (window) {
      window->undoStack().setClean();
      window->close();
    }
    // Work queued by the close gets its turn before the shared preferences are taken away.
    settle();
    app::Preferences::replaceShared(nullptr);
  }

  void settle() { (void)testing::runOnEventLoop(settleFor(waits, Milliseconds{60})); }
  // Asks the layout afresh on each call, so the result follows the current zoom.
  double x(double position) const { return workspace->editor().layout().xOfPosition(position); }
  double laneY() const {
    return app::EditorState::clipLaneTop() + 0.75 * app::EditorState::clipLaneHeight();
  }

  QObject context;
  std::stop_source interruption;
  Waits waits{context, interruption.get_token()};
  app::DocumentController controller{app::RecentProjects(std::filesystem::path())};
  QPointer<app::MainWindow> window;
  app::Workspace* workspace = nullptr;
  app::TimelineCanvasView* canvas = nullptr;
};

TEST_F(RealWindowTest, TheFirstEditableFieldIsTheBinSearch) {
  auto* bin = viewsOf<app::MediaBinPanel>(window).value(0);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(editableTextView(lineEdits(window)), bin->searchField()->lineEdit());
}

TEST_F(RealWindowTest, PressDragAndReleaseOnTheCanvasAreOneMove) {
  ASSERT_NE(canvas, nullptr);
  // Only the difference counts, so steps left from the setup do no harm.
  const int steps = window->undoStack().count();
  const Uuid first = workspace->project().clips[0].id;
  sendMouseEvent(canvas, MouseAction::press, Qt::NoModifier, {x(1.5), laneY()});
  // Two moves, 10 pixels and then the rest of the way, must still end as a single undo step.
  sendMouseEvent(canvas, MouseAction::drag, Qt::NoModifier, {x(1.5) + 10, laneY()});
  sendMouseEvent(canvas, MouseAction::drag, Qt::NoModifier, {x(8.5), laneY()});
  sendMouseEvent(canvas, MouseAction::release, Qt::NoModifier, {x(8.5), laneY()});
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  EXPECT_EQ(window->undoStack().undoText(), "Move Clip");
  // The first clip was dropped in the last one's second half, at 8.5 of 6 to 9, so it now comes
  // last, at index 2.
  EXPECT_EQ(workspace->project().clips[2].id, first);
}

TEST_F(RealWindowTest, BinItemsHoverAtTheirSlotAndDropAsOneStepButTextIsRefused) {
  ASSERT_NE(canvas, nullptr);
  const std::vector<Uuid> ids{workspace->project().assets[0].id, workspace->project().assets[1].id};
  QMimeData items;
  // The payload uses the app's own type and encoder, as a drag out of the bin would.
  items.setData(app::assetIDsMimeType, app::encodeAssetIDs(ids));
  const QPointF inSecond(x(4.5), 60);
  EXPECT_TRUE(hoverDrag(canvas, items, inSecond));
  // Position 4.5 is the middle of the second clip, and the slot there is the one after it, index
  // 2.
  EXPECT_EQ(workspace->editor().dropIndicatorIndex(), 2);

  // A payload of text alone is refused and leaves the indicator as it was.
  QMimeData text;
  text.setText(QStringLiteral("Sunrise"));
  EXPECT_FALSE(hoverDrag(canvas, text, {x(0.5), 60}));
  EXPECT_FALSE(dropPayload(canvas, text, {x(0.5), 60}));
  EXPECT_EQ(workspace->editor().dropIndicatorIndex(), 2);

  EXPECT_TRUE(dropPayload(canvas, items, inSecond));
  EXPECT_EQ(window->undoStack().undoText(), "Add 2 Clips");
  EXPECT_EQ(workspace->project().clips.size(), 5u);
  // The two new clips go in at the slot, between the old second and third, which makes 3 + 2 = 5
  // clips.
  EXPECT_EQ(workspace->project().clips[2].assetID, ids[0]);
  EXPECT_FALSE(workspace->editor().dropIndicatorIndex().has_value());
}

}  // namespace
}  // namespace quorvale::selfcheck
