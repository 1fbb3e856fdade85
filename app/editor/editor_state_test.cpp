/*
 * Drives EditorState through its setters and in-place edits, and counts the resulting change
 * signals with QSignalSpy. Plain assignments are compared with the held value and stay silent when
 * equal, while in-place edits signal in any case. Selection changes also run the inspector tab
 * policy, so the tests watch selection and tab signals side by side. Each test builds its own
 * state, and the clip ids are the one thing they share.
 */
#include "app/editor/editor_state.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "app/work/observation.hpp"

namespace quorvale::app {
namespace editor_state_test {

// The tests rely on these two ids being different, so that going from one to the other is a real
// change; their values don't matter.
const Uuid clipA = Uuid::random();
const Uuid clipB = Uuid::random();

TEST(EditorState, ANewWindowStartsFromTheDefaults) {
  EditorState state;
  EXPECT_EQ(state.inspectorTabs(), InspectorTabPolicy(InspectorTab::sequence, false));
  EXPECT_TRUE(state.selection().empty());
  EXPECT_FALSE(state.hasInspectorContext());
  EXPECT_EQ(state.playheadFrame(), 0);
  EXPECT_EQ(state.layout().pixelsPerFrame.value(), 6);
  EXPECT_EQ(state.layout().scrollX.value(), 0);
  EXPECT_EQ(state.layout().leadingInset.value(), 10);
  EXPECT_EQ(state.timelineViewportWidth(), 0);
  EXPECT_EQ(state.monitorZoom(), MonitorZoom::fit);
  EXPECT_EQ(state.activePanel(), WorkspacePanel::timeline);
  EXPECT_TRUE(state.aspectLocked());
  EXPECT_FALSE(state.isExportPresented() || state.isRelinkPresented() ||
               state.isFitToDurationPresented() || state.isWelcomePresented() ||
               state.isShortcutsPresented());
  EXPECT_FALSE(state.pendingAssetRemoval() || state.durationEditClipIDs() || state.tour());
}

TEST(EditorState, TheInspectorTabFollowsTheSelectionUnlessPinned) {
  EditorState state;
  QSignalSpy tabs(&state, &EditorState::inspectorTabsChanged);

  state.setSelection({clipA});
  EXPECT_EQ(state.inspectorTabs(), InspectorTabPolicy(InspectorTab::clip, false));

  // A pinned tab survives the move from clipA to clipB. Emptying the selection drops the pin but
  // keeps the tab, so (audio, true) becomes (audio, false), and the next selection is free to move
  // the tab to clip again.
  state.setInspectorTabs(InspectorTabPolicy(InspectorTab::audio, true));
  state.setSelection({clipB});
  EXPECT_EQ(state.inspectorTabs(), InspectorTabPolicy(InspectorTab::audio, true));
  state.setSelection({});
  EXPECT_EQ(state.inspectorTabs(), InspectorTabPolicy(InspectorTab::audio, false));
  state.setSelection({clipA});
  EXPECT_EQ(state.inspectorTabs(), InspectorTabPolicy(InspectorTab::clip, false));

  // A transition alone is a context too.
  state.setSelection({});
  // The tab is set by hand after the selection was emptied, so the move to clip below can come
  // from the transition alone.
  state.setInspectorTabs(InspectorTabPolicy(InspectorTab::overlays, false));
  state.setSelectedTransitionClipID(clipA);
  EXPECT_EQ(state.inspectorTabs(), InspectorTabPolicy(InspectorTab::clip, false));

  // Every selection change tells the tab bar, even when the policy stays.
  tabs.clear();
  state.setSelectedTransitionClipID(clipB);
  EXPECT_EQ(tabs.count(), 1);
}

TEST(EditorState, AnEqualSelectionIsSilentAndRunsNoPolicy) {
  EditorState state;
  state.setSelection({clipA, clipB});
  // With two clips selected the policy would choose the clip tab. Forcing sequence here makes an
  // unwanted policy run visible, because it would move the tab back.
  state.setInspectorTabs(InspectorTabPolicy(InspectorTab::sequence, false));
  QSignalSpy selection(&state, &EditorState::selectionChanged);
  QSignalSpy tabs(&state, &EditorState::inspectorTabsChanged);
  // The same ids in another order make an equal set.
  state.setSelection(IDSet{clipB, clipA});
  EXPECT_EQ(selection.count(), 0);
  EXPECT_EQ(tabs.count(), 0);
  EXPECT_EQ(state.inspectorTabs().tab(), InspectorTab::sequence);

  // In place: loud, and the policy runs because the set came out different.
  state.changeSelection([](IDSet& ids) { ids.erase(clipA); });
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(state.inspectorTabs().tab(), InspectorTab::clip);
  tabs.clear();
  // An edit that changes nothing still raises selectionChanged, from 1 to 2, but the tab policy
  // stays out of it.
  state.changeSelection([](IDSet&) {});
  EXPECT_EQ(selection.count(), 2);
  EXPECT_EQ(tabs.count(), 0);
}

TEST(EditorState, AssignmentsNotifyOnlyOnChange) {
  EditorState state;
  QSignalSpy playhead(&state, &EditorState::playheadFrameChanged);
  QSignalSpy layout(&state, &EditorState::layoutChanged);
  QSignalSpy width(&state, &EditorState::timelineViewportWidthChanged);
  QSignalSpy drop(&state, &EditorState::dropIndicatorIndexChanged);
  QSignalSpy status(&state, &EditorState::statusMessageChanged);
  QSignalSpy bin(&state, &EditorState::binSelectionChanged);

  // These four values equal the defaults, so the signal counts must add up to 0.
  state.setPlayheadFrame(0);
  state.setLayout(TimelineLayout{});
  state.setTimelineViewportWidth(0);
  state.setDropIndicatorIndex(std::nullopt);
  EXPECT_EQ(playhead.count() + layout.count() + width.count() + drop.count(), 0);

  state.setPlayheadFrame(12);
  state.setPlayheadFrame(12);
  // Index 0 is a real position and differs from having none. The drop signal fires for none to 0
  // and for 0 to none, but not for 0 to 0, which gives 2.
  state.setDropIndicatorIndex(0);
  state.setDropIndicatorIndex(0);
  state.setDropIndicatorIndex(std::nullopt);
  TimelineLayout zoomed;
  zoomed.pixelsPerFrame = 3;
  state.setLayout(zoomed);
  state.setLayout(zoomed);
  EXPECT_EQ(playhead.count(), 1);
  EXPECT_EQ(drop.count(), 2);
  EXPECT_EQ(layout.count(), 1);

  // The id is drawn once, here, so assigning this same object twice compares equal and signals
  // once.
  const StatusMessage shown{"Relinked 2 photos", StatusMessage::Kind::info};
  state.setStatusMessage(shown);
  state.setStatusMessage(shown);
  EXPECT_EQ(status.count(), 1);
  state.setStatusMessage(StatusMessage{shown.text, shown.kind});  // same text, new id
  EXPECT_EQ(status.count(), 2);

  state.changeBinSelection([](IDSet&) {});
  EXPECT_EQ(bin.count(), 1);
}

// NaN is unequal even to itself, so the first call reports a change although the field already
// holds NaN. NaN to NaN and NaN to 2.0 notify, 2.0 to 2.0 doesn't, and the total is 2.
TEST(Observation, ANaNCountsAsAChange) {
  double field = std::numeric_limits<double>::quiet_NaN();
  int notified = 0;
  EXPECT_TRUE(setIfChanged(field, std::numeric_limits<double>::quiet_NaN(), [&] { ++notified; }));
  EXPECT_TRUE(setIfChanged(field, 2.0, [&] { ++notified; }));
  EXPECT_FALSE(setIfChanged(field, 2.0, [&] { ++notified; }));
  EXPECT_EQ(field, 2.0);
  EXPECT_EQ(notified, 2);
}

// In each row the soundtrack lane starts 8 below the end of the clip lane: 34 + 68 + 8 = 110, 37 +
// 75 + 8 = 120 and 41 + 85 + 8 = 134. A change to one metric has to keep the others in step.
TEST(EditorState, LaneMetricsFollowTheTextSize) {
  struct Case {
    TextSize size;
    double top, height, soundtrack;
  };
  for (const auto& c : {Case{TextSize::small, 34, 68, 110}, Case{TextSize::medium, 37, 75, 120},
                        Case{TextSize::large, 41, 85, 134}}) {
    EXPECT_EQ(EditorState::clipLaneTop(c.size), c.top) << rawValue(c.size);
    EXPECT_EQ(EditorState::clipLaneHeight(c.size), c.height) << rawValue(c.size);
    EXPECT_EQ(EditorState::soundtrackLaneTop(c.size), c.soundtrack) << rawValue(c.size);
  }
}

}  // namespace editor_state_test
}  // namespace quorvale::app
