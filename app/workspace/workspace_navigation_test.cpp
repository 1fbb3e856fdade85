// The viewport, transport and selection commands.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace workspace_navigation_test {

using testing::assetID;
using testing::clipID;
using testing::timeline;
using testing::WorkspaceFixture;

// The expected scales follow from a fit that leaves 34 points of the width free: 1034 points for
// 10,000 frames give 1000 / 10,000 = 0.1 pixels per frame. Frame f is drawn at f × scale + 10 −
// scroll, which gives the scroll values below.
TEST(WorkspaceViewport, FitsAndFollowsByTheTable) {
  struct Case {
    const char* what;
    std::uint32_t clips;
    std::int64_t frames;
    std::function<void(Workspace&)> act;
    double pixelsPerFrame;
    double scrollX;
    bool fitted;
  };
  // The fit is bounded at both ends. An empty timeline gets 40, and 2,000,000 frames in 1034
  // points would need 0.0005 but are held at 0.005.
  const std::vector<Case> cases{
      {"an empty timeline fits at 40", 0, 1, [](Workspace& w) { w.setTimelineViewportWidth(1034); },
       40, 0, true},
      {"10,000 frames in 1034 points", 100, 100,
       [](Workspace& w) { w.setTimelineViewportWidth(1034); }, 0.1, 0, true},
      {"2,000,000 frames are held at the lowest scale", 2, 1'000'000,
       [](Workspace& w) { w.setTimelineViewportWidth(1034); }, 0.005, 0, true},
      {"a fit before any width uses 1000 points and does not count", 100, 100,
       [](Workspace& w) { w.zoomToFit(); }, 966.0 / 10000, 0, false},
      {"a width jitter of less than half a point changes nothing", 100, 100,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1034);
         // The fit gave 0.1, and the factor 10 makes it 1.0. The following change of 0.3 points is
         // under the half-point limit.
         w.zoomTimeline(10, 0);
         w.setTimelineViewportWidth(1034.3);
       },
       1.0, 0, true},
      {"a fitted timeline fits again when its panel narrows", 100, 100,
       [](Workspace& w) {
         // The fit is asked for explicitly, so the narrower width is fitted again: (534 − 34) /
         // 10,000 = 0.05.
         w.setTimelineViewportWidth(1368);
         w.zoomToFit();
         w.setTimelineViewportWidth(534);
       },
       500.0 / 10000, 0, true},
      {"a zoomed timeline keeps its scale at a new width", 100, 100,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1034);
         // A manual zoom ends the following of the width. Without it, the last width would give
         // 0.05 instead of keeping 0.1 × 10 = 1.0.
         w.zoomTimeline(10, 0);
         w.setTimelineViewportWidth(534);
       },
       1.0, 0, true},
      {"scrolling past the end stops 160 points after it", 10, 100,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1000);
         // The fit of 1000 frames in 1000 points is 0.966, so the factor 100 gives 96.6. The
         // content then ends at 96,600 + 10, and the furthest scroll is 96,610 + 160 − 1000 =
         // 95,770.
         w.zoomTimeline(100, 0);
         w.scrollTimeline(1e9);
       },
       96.6, 1000 * 96.6 + 10 + 160 - 1000, true},
      {"scrolling left past the start stops at 0", 10, 100,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1000);
         w.zoomTimeline(10, 0);
         w.scrollTimeline(300);
         w.scrollTimeline(-1e9);
       },
       9.66, 0, true},
      {"forward playback pages when the playhead passes 960", 10, 1000,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1000);
         w.zoomTimeline(1 / 0.0966, 0);  // 1 pixel per frame
         // Just one point past the limit of 960. The page turn puts the playhead at x = 40, so the
         // scroll becomes 961 − 40 = 921.
         w.seek(951);                    // x = 961
         w.togglePlay();
         w.followPlayhead();
       },
       1, 951 + 10 - 40, true},
      {"a stop follows the frame a tick reached just before it", 10, 1000,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1000);
         w.zoomTimeline(1 / 0.0966, 0);
         w.togglePlay();
         // Setting the frame on the editor bypasses the workspace, so nothing has scrolled yet.
         // The second togglePlay stops playback and must do the following itself, with the same
         // result of 921.
         w.editor().setPlayheadFrame(951);  // the tick; its follow-up has not run
         w.togglePlay();
       },
       1, 951 + 10 - 40, true},
      {"reverse playback pages when it passes 40", 10, 1000,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1000);
         w.zoomTimeline(1 / 0.0966, 0);
         w.scrollTimeline(5000);
         // The frame lies at 5029 + 10 − 5000 = 39. In reverse the page turn puts it at x = 960,
         // at the far side, so the scroll becomes 5039 − 960 = 4079.
         w.seek(5000 + 29);  // x = 39
         w.shuttleReverse();
         w.followPlayhead();
       },
       1, 5039 - 960, true},
      {"stopped, nothing follows", 10, 1000,
       [](Workspace& w) {
         w.setTimelineViewportWidth(1000);
         w.zoomTimeline(1 / 0.0966, 0);
         // The playhead is at x = 1000, well past 960, but with playback stopped followPlayhead
         // must leave the scroll at 0.
         w.seek(990);
         w.followPlayhead();
       },
       1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkspaceFixture f(timeline(c.clips, c.frames));
    c.act(*f.workspace);
    const TimelineLayout& layout = f.workspace->editor().layout();
    EXPECT_NEAR(layout.pixelsPerFrame, c.pixelsPerFrame, 1e-9);
    EXPECT_NEAR(layout.scrollX, c.scrollX, 1e-6);
    EXPECT_EQ(f.workspace->editor().hasFittedTimeline(), c.fitted);
  }
}

TEST(WorkspaceViewport, ZoomingKeepsThePlayheadOnScreenOrTheMiddleOfTheView) {
  WorkspaceFixture f(timeline(10, 100));
  Workspace& w = *f.workspace;
  w.setTimelineViewportWidth(1000);
  w.seek(500);
  // At the fitted scale of 0.966 the playhead is at 500 × 0.966 + 10 = 493, inside the view, so it
  // is the point that zoomIn must hold still.
  const double before = w.editor().layout().xOfFrame(500);
  w.zoomIn();
  EXPECT_NEAR(w.editor().layout().xOfFrame(500), before, 1e-9);
  EXPECT_NEAR(w.editor().layout().pixelsPerFrame, 0.966 * 1.6, 1e-12);

  // The zoom is anchored at x = 0, which pushes frame 500 out to the right. The anchor then falls
  // back to half the width, 500 points.
  w.zoomTimeline(20, 0);  // the playhead leaves the view
  ASSERT_GT(w.editor().layout().xOfFrame(500), 1000);
  EXPECT_DOUBLE_EQ(w.zoomAnchorX(), 500);
  // Read before zooming out: the timeline position under the middle of the view is what has to
  // stay in place.
  const double middle = w.editor().layout().positionAtX(500);
  w.zoomOut();
  EXPECT_NEAR(w.editor().layout().positionAtX(500), middle, 1e-9);
}

// The low end is the smaller of the fit and 1. For 1000 frames the fit is 0.966 and is used; for
// 10 frames the fit is above 1, so the slider starts at 1.0.
TEST(WorkspaceViewport, TheSliderRunsFromTheFitOrOneToOneHundredTwenty) {
  for (const auto& [frames, low] :
       std::vector<std::pair<std::int64_t, double>>{{1000, 0.966}, {10, 1.0}}) {
    WorkspaceFixture f(timeline(1, frames));
    Workspace& w = *f.workspace;
    w.setTimelineViewportWidth(1000);
    w.setZoomSliderPosition(0);
    EXPECT_NEAR(w.editor().layout().pixelsPerFrame, low, 1e-9);
    w.setZoomSliderPosition(1);
    EXPECT_NEAR(w.editor().layout().pixelsPerFrame, 120, 1e-9);
    // Setting and reading must be inverses within the range, so a slider bound to both doesn't
    // drift.
    w.setZoomSliderPosition(0.4);
    EXPECT_NEAR(w.zoomSliderPosition(), 0.4, 1e-9);
  }
}

TEST(WorkspaceViewport, AnUnchangedLayoutNotifiesNobody) {
  WorkspaceFixture f(timeline(3));
  Workspace& w = *f.workspace;
  w.setTimelineViewportWidth(800);
  // The spy is created after the first width, whose fit does change the layout. The three calls
  // that follow arrive at the layout already there and must not emit.
  QSignalSpy layouts(&w.editor(), &EditorState::layoutChanged);
  w.zoomToFit();
  w.scrollTimeline(0);
  w.setTimelineViewportWidth(800.3);
  EXPECT_EQ(layouts.count(), 0);
}

TEST(WorkspaceTransport, ShuttleRatesByTheTable) {
  using Kind = WorkspaceCommand::Kind;
  struct Case {
    std::vector<Kind> presses;
    double rate;
  };
  // Presses in one direction double the rate up to 8, where it stays. A press in the other
  // direction starts at 1 that way rather than slowing down, so 4 in reverse followed by one
  // forward press gives 1.
  const std::vector<Case> cases{
      {{Kind::shuttleForward}, 1},
      {{Kind::shuttleForward, Kind::shuttleForward}, 2},
      {{Kind::shuttleForward, Kind::shuttleForward, Kind::shuttleForward}, 4},
      {{Kind::shuttleForward, Kind::shuttleForward, Kind::shuttleForward, Kind::shuttleForward}, 8},
      {{Kind::shuttleForward, Kind::shuttleForward, Kind::shuttleForward, Kind::shuttleForward,
        Kind::shuttleForward},
       8},
      {{Kind::shuttleForward, Kind::shuttleReverse}, -1},
      {{Kind::shuttleReverse, Kind::shuttleReverse, Kind::shuttleReverse, Kind::shuttleForward}, 1},
      {{Kind::shuttleForward, Kind::shuttleForward, Kind::togglePlay}, 0},
      {{Kind::togglePlay}, 1},
      {{Kind::togglePlay, Kind::stop}, 0},
  };
  for (const Case& c : cases) {
    WorkspaceFixture f(timeline(3, 30));
    for (Kind kind : c.presses) f.workspace->perform(WorkspaceCommand::of(kind));
    EXPECT_EQ(f.workspace->playback().rate(), c.rate) << c.presses.size() << " presses";
  }
}

TEST(WorkspaceTransport, JumpsByTheTable) {
  using Kind = WorkspaceCommand::Kind;
  struct Case {
    std::uint32_t clips;
    std::int64_t from;
    WorkspaceCommand command;
    std::int64_t to;
  };
  // Three clips of 30 frames have cuts at 30 and 60, and 89 as the last frame. Jumps are held
  // within 0 to 89: 85 + 10 gives 89, and the next cut after 60 is 89, not 90. From exactly 30 the
  // previous cut is 0, not 30 itself.
  const std::vector<Case> cases{
      {3, 45, WorkspaceCommand::of(Kind::previousCut), 30},
      {3, 30, WorkspaceCommand::of(Kind::previousCut), 0},
      {3, 0, WorkspaceCommand::of(Kind::previousCut), 0},
      {3, 45, WorkspaceCommand::of(Kind::nextCut), 60},
      {3, 60, WorkspaceCommand::of(Kind::nextCut), 89},
      {3, 89, WorkspaceCommand::of(Kind::nextCut), 89},
      {3, 3, WorkspaceCommand::step(-10), 0},
      {3, 85, WorkspaceCommand::step(10), 89},
      {3, 40, WorkspaceCommand::step(1), 41},
      {3, 40, WorkspaceCommand::of(Kind::start), 0},
      {3, 40, WorkspaceCommand::of(Kind::end), 89},
      {0, 0, WorkspaceCommand::of(Kind::nextCut), 0},
      {0, 0, WorkspaceCommand::of(Kind::previousCut), 0},
      {0, 0, WorkspaceCommand::of(Kind::end), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.from) + " with " +
                 ::testing::PrintToString(static_cast<int>(c.command.kind)));
    WorkspaceFixture f(timeline(c.clips, 30));
    // Playback is started first, so the rate of 0 checked below shows that it was ended on the way
    // to the jump's result.
    f.workspace->togglePlay();
    f.workspace->seek(c.from);
    f.workspace->perform(c.command);
    EXPECT_EQ(f.workspace->editor().playheadFrame(), c.to);
    EXPECT_EQ(f.workspace->playback().rate(), 0);
  }
}

TEST(WorkspaceTransport, TogglesWriteTheirPreferenceAndEqualZoomIsSilent) {
  WorkspaceFixture f(timeline(1));
  Workspace& w = *f.workspace;
  w.toggleFrameNumbers();
  EXPECT_TRUE(f.preferences.showFrameNumbers());
  w.toggleFrameNumbers();
  EXPECT_FALSE(f.preferences.showFrameNumbers());
  w.toggleLoopPlayback();
  EXPECT_TRUE(f.preferences.loopPlayback());
  // The spy counts only what follows: setting the present zoom again emits nothing, and a
  // different one emits once.
  QSignalSpy zooms(&w.editor(), &EditorState::monitorZoomChanged);
  w.setMonitorZoom(w.editor().monitorZoom());
  EXPECT_EQ(zooms.count(), 0);
  w.setMonitorZoom(MonitorZoom::actual);
  EXPECT_EQ(zooms.count(), 1);
}

TEST(WorkspaceSelection, TimelineClicksByTheTable) {
  using M = SelectionLogic::Modifier;
  struct Click {
    std::optional<std::int64_t> index;
    M modifier;
  };
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    std::vector<std::uint32_t> selected;
    std::optional<std::uint32_t> anchor;
  };
  // The anchor stays put while extending, so 2 to 5 and then to 0 selects 0 to 2 and drops 3 to 5.
  // Toggling a clip on moves the anchor there, while toggling off leaves it: the fourth case keeps
  // anchor 2 though only clip 4 is selected.
  const std::vector<Case> cases{
      {"plain", {{2, M::none}}, {2}, 2},
      {"extend from 2 to 5", {{2, M::none}, {5, M::extend}}, {2, 3, 4, 5}, 2},
      {"extend back to 0", {{2, M::none}, {5, M::extend}, {0, M::extend}}, {0, 1, 2}, 2},
      {"toggle off", {{2, M::none}, {4, M::toggle}, {2, M::toggle}}, {4}, 2},
      {"toggle on", {{2, M::none}, {4, M::toggle}}, {2, 4}, 4},
      {"beside the clips", {{2, M::none}, {std::nullopt, M::none}}, {}, std::nullopt},
      {"beside the clips with toggle", {{2, M::none}, {std::nullopt, M::toggle}}, {2}, 2},
      {"beside the clips with extend", {{2, M::none}, {std::nullopt, M::extend}}, {2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkspaceFixture f(timeline(6));
    Workspace& w = *f.workspace;
    w.applyDefaultTransitionToAllCuts();
    // Every case starts with a transition selected and the bin active, so each click has to clear
    // the one and activate the timeline panel, even a click beside the clips that keeps the
    // selection.
    w.selectTransition(1);
    w.editor().setActivePanel(WorkspacePanel::bin);
    for (const Click& click : c.clicks) w.selectTimelineClip(click.index, click.modifier);
    IDSet expected;
    for (auto n : c.selected) expected.insert(clipID(n));
    EXPECT_EQ(w.editor().selection(), expected);
    EXPECT_EQ(w.editor().selectionAnchor(),
              c.anchor ? std::optional(clipID(*c.anchor)) : std::nullopt);
    EXPECT_FALSE(w.editor().selectedTransitionClipID().has_value());
    EXPECT_EQ(w.editor().activePanel(), WorkspacePanel::timeline);
  }
}

TEST(WorkspaceSelection, ExtendFromAnAnchorThatIsGoneActsAsAPlainClick) {
  WorkspaceFixture f(timeline(4));
  Workspace& w = *f.workspace;
  // The timeline has clips 0 to 3, so this anchor points at no clip and there is no range to
  // extend over.
  w.editor().setSelectionAnchor(clipID(9));
  w.selectTimelineClip(1, SelectionLogic::Modifier::extend);
  EXPECT_EQ(w.editor().selection(), IDSet{clipID(1)});
  EXPECT_EQ(w.editor().selectionAnchor(), clipID(1));
}

TEST(WorkspaceSelection, TransitionClicksKeepTheAnchorAndSkipTheLastClip) {
  WorkspaceFixture f(timeline(4));
  Workspace& w = *f.workspace;
  w.applyDefaultTransitionToAllCuts();
  w.selectTimelineClip(0, SelectionLogic::Modifier::none);
  // Clip and transition selection exclude each other, so the clip selection empties, yet the
  // anchor stays at clip 0 for a later extending click.
  w.selectTransition(2);
  EXPECT_TRUE(w.editor().selection().empty());
  EXPECT_EQ(w.editor().selectedTransitionClipID(), clipID(2));
  EXPECT_EQ(w.editor().selectionAnchor(), clipID(0));
  w.editor().setActivePanel(WorkspacePanel::bin);
  // Clip 3 is the last of four and has no cut after it. The click keeps the transition selected
  // before but still activates the timeline panel.
  w.selectTransition(3);
  EXPECT_EQ(w.editor().selectedTransitionClipID(), clipID(2));
  EXPECT_EQ(w.editor().activePanel(), WorkspacePanel::timeline);
}

TEST(WorkspaceSelection, BinSelectAllAndClicksSeeOnlyWhatTheSearchShows) {
  Project project = timeline(10);
  WorkspaceFixture f(project);
  Workspace& w = *f.workspace;
  w.editor().setBinSearch("photo 1");  // shows "photo 1.jpg" only
  w.selectTimelineClip(3, SelectionLogic::Modifier::none);
  w.editor().setActivePanel(WorkspacePanel::bin);
  // Acts on the active panel, the bin, and there on the shown photo alone; the clip selected in
  // the timeline before stays selected.
  w.selectAll();
  EXPECT_EQ(w.editor().binSelection(), IDSet{assetID(1)});
  EXPECT_EQ(w.editor().binAnchor(), assetID(1));
  EXPECT_EQ(w.editor().selection(), IDSet{clipID(3)});

  w.selectBinAsset(assetID(5), SelectionLogic::Modifier::none);  // hidden: empty space
  EXPECT_TRUE(w.editor().binSelection().empty());
  w.editor().setBinSearch("");
  w.selectBinAsset(assetID(5), SelectionLogic::Modifier::none);
  w.selectBinAsset(assetID(7), SelectionLogic::Modifier::toggle);
  EXPECT_EQ(w.editor().binSelection(), (IDSet{assetID(5), assetID(7)}));
  EXPECT_EQ(w.editor().activePanel(), WorkspacePanel::bin);
}

TEST(WorkspaceSelection, SelectingClipsNoneOfWhichAreOnTheTimelineLeavesNoAnchor) {
  WorkspaceFixture f(timeline(3));
  Workspace& w = *f.workspace;
  // Identifiers that match no clip are kept in the selection as given, but the anchor has to be a
  // clip on the timeline and so stays empty.
  w.selectClips({clipID(8), clipID(9)});
  EXPECT_EQ(w.editor().selection(), (IDSet{clipID(8), clipID(9)}));
  EXPECT_FALSE(w.editor().selectionAnchor().has_value());
  w.clearSelection();
  EXPECT_TRUE(w.editor().selection().empty());
}

}  // namespace workspace_navigation_test
}  // namespace quorvale::app
