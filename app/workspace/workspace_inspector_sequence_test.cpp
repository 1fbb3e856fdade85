/*
 * Checks the sequence edits by running them on a fixture's workspace and comparing clip lengths,
 * playhead, editor state and undo step names with expected values, mostly from tables of cases.
 * Each case builds a new fixture, so no steps or editor state carry over from the one before. An
 * expected step of nullopt means the edit must leave the undo history empty. The lengths in the
 * tables are frames, so their meaning in seconds depends on the rate beside them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace workspace_inspector_sequence_test {

using testing::assetID;
using testing::clipID;
using testing::timeline;
using testing::WorkspaceFixture;
using testing_support::durations;
using Frames = std::vector<std::int64_t>;

// Sets the clip lengths and then the rate directly, with no retiming, so the lengths given are the
// frames the project has at that rate.
Project withLengths(const Frames& lengths, FrameRate rate) {
  Project project = timeline(static_cast<std::uint32_t>(lengths.size()));
  for (std::size_t i = 0; i < lengths.size(); ++i)
    project.clips.modify(i, [&](Clip& c) { c.durationFrames = lengths[i]; });
  project.sequence.frameRate = rate;
  return project;
}

TEST(WorkspaceInspectorSequence, ChoosingTheCurrentSizeAnswersTheOfferWithoutAStep) {
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  // The offer is planted by hand, so the test needs no import to have one to answer.
  w.editor().setMatchSuggestion(AspectMatchSuggestion{
      .imageSize = {4000, 3000}, .currentCanvas = {1920, 1080}, .suggestedCanvas = {1440, 1080}});
  w.setCanvasSize(1920, 1080, QStringLiteral("Change Sequence Size"));
  EXPECT_TRUE(w.editor().sequenceSizeChosen());
  EXPECT_FALSE(w.editor().matchSuggestion().has_value());
  // The chosen flag and the offer belong to the editor, not the project; with the size unchanged
  // there is nothing to undo.
  EXPECT_TRUE(f.steps().empty());
}

TEST(WorkspaceInspectorSequence, CanvasSizesAreEvenWithinTheLimitsAndSwapExchangesThem) {
  struct Case {
    std::int64_t width, height, storedWidth, storedHeight;
  };
  // 1081 goes up to the even 1082, 0 and 10 are raised to the least side of 16, and 9000 is
  // lowered to the greatest, 8192.
  for (const Case& c : std::vector<Case>{{1081, 0, 1082, 16}, {10, 9000, 16, 8192}}) {
    WorkspaceFixture f(timeline(1));
    f.workspace->setCanvasSize(c.width, c.height, QStringLiteral("Change Sequence Size"));
    EXPECT_EQ(f.document.project().sequence.size(), (PixelSize{c.storedWidth, c.storedHeight}));
    f.workspace->swapCanvasOrientation();
    // The stored sides are already even and within the limits, so swapping them changes neither
    // number.
    EXPECT_EQ(f.document.project().sequence.size(), (PixelSize{c.storedHeight, c.storedWidth}));
    EXPECT_EQ(f.steps(), (std::vector<std::string>{"Change Sequence Size", "Swap Orientation"}));
  }
}

TEST(WorkspaceInspectorSequence, FirstImageSizeIsTheFirstClipsPhotoElseTheFirstPhoto) {
  Project project = timeline(3);
  // Takes the asset by value and returns the changed copy, which set() then puts back into the
  // project's list.
  const auto sized = [](MediaAsset asset, std::int64_t width, std::int64_t height) {
    asset.pixelWidth = width;
    asset.pixelHeight = height;
    return asset;
  };
  project.assets.set(0, sized(project.assets[0], 4000, 3000));
  project.assets.set(2, sized(project.assets[2], 1080, 1920));
  // The first clip names the third asset, so the answer 1080 x 1920 can't have come from the first
  // asset in the list.
  project.clips.set(0, Clip{.id = clipID(9), .assetID = assetID(2)});
  {
    WorkspaceFixture f(project);
    EXPECT_EQ(f.workspace->firstImageSize(), (PixelSize{1080, 1920}));
  }
  // An asset that can't be found must not end the search: the first asset's 4000 x 3000 is used.
  project.clips.set(0, Clip{.id = clipID(9), .assetID = assetID(77)});  // a photo not in the bin
  {
    WorkspaceFixture f(project);
    EXPECT_EQ(f.workspace->firstImageSize(), (PixelSize{4000, 3000}));
  }
  project.clips.clear();
  // Without clips the first asset is asked, and a height of 0 makes its size unusable. The third
  // asset still has a full size, which shows that the search stops at the first.
  project.assets.set(0, sized(project.assets[0], 4000, 0));
  {
    WorkspaceFixture f(project);
    EXPECT_EQ(f.workspace->firstImageSize(), std::nullopt);
  }
}

// A case gives lengths and playhead before and after. With durations kept, 24 frames at 24 fps are
// one second and become 30 at 30 fps, and the playhead goes from 48 to 60, both two seconds; with
// frame counts kept, the numbers stay and the times change.
TEST(WorkspaceInspectorSequence, FrameRateChangesRetimeByTheModeAndMoveThePlayheadWithIt) {
  struct Case {
    const char* what;
    Frames before;
    FrameRate from, to;
    std::optional<RetimeMode> mode;
    std::int64_t playhead;
    Frames after;
    std::int64_t playheadAfter;
    std::optional<std::string> step;
  };
  const std::vector<Case> cases{
      {"24 to 30 keeping durations",
       {24, 24, 12},
       StandardRates::fps24,
       StandardRates::fps30,
       RetimeMode::durations,
       48,
       {30, 30, 15},
       60,
       "Change Frame Rate to 30 fps"},
      {"24 to 30 keeping frame counts",
       {24, 24, 12},
       StandardRates::fps24,
       StandardRates::fps30,
       RetimeMode::frameCounts,
       48,
       {24, 24, 12},
       48,
       "Change Frame Rate to 30 fps"},
      {"30 to 24 keeps every clip a frame long",
       {1, 1, 1},
       StandardRates::fps30,
       StandardRates::fps24,
       RetimeMode::durations,
       0,
       {1, 1, 1},
       0,
       "Change Frame Rate to 24 fps"},
      {"to the current rate with another mode",
       {24, 24, 12},
       StandardRates::fps24,
       StandardRates::fps24,
       RetimeMode::durations,
       48,
       {24, 24, 12},
       48,
       std::nullopt},
      {"automatic: a second per clip keeps durations",
       {30, 30},
       StandardRates::fps30,
       StandardRates::fps29_97,
       std::nullopt,
       30,
       {30, 30},
       30,
       "Change Frame Rate to 29.97 fps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = withLengths(c.before, c.from);
    // The automatic case depends on this default: 30 frames at 30 fps are over the half-second
    // limit of 15, so durations are kept.
    project.sequence.defaultClipFrames = c.before.front();
    WorkspaceFixture f(project);
    Workspace& w = *f.workspace;
    w.seek(c.playhead);
    // Checked before the change, so a playhead that never reached its starting frame isn't
    // mistaken for one moved wrongly.
    ASSERT_EQ(w.editor().playheadFrame(), c.playhead);
    w.changeFrameRate(c.to, c.mode);
    EXPECT_EQ(durations(f.document.project()), c.after);
    EXPECT_EQ(f.document.project().sequence.frameRate, c.to);
    EXPECT_EQ(w.editor().playheadFrame(), c.playheadAfter);
    EXPECT_EQ(f.steps(), c.step ? std::vector<std::string>{*c.step} : std::vector<std::string>{});
  }
}

// At 30 fps on 08:21 a change to 25 fps keeping durations shows 08:18; undoing it must land
// on 08:21 again, not on frame 218 read at 30 fps (07:08), and redoing it on 08:18.
TEST(WorkspaceInspectorSequence, UndoAndRedoOfAFrameRateChangeKeepThePlayheadOnItsMoment) {
  struct Case {
    const char* what;
    RetimeMode mode;
    std::optional<std::int64_t> movedTo;  // where the playhead goes after the change
    std::int64_t changed, undone, redone;
  };
  // Frame 261 at 30 fps is 8.7 s, or 217.5 frames at 25 fps, stored as 218. Converting 218
  // straight back would give 261.6, so the expected 261 shows that an untouched playhead returns
  // to its exact frame. In the moved case, 100 at 25 fps and 120 at 30 fps are both 4 s.
  const std::vector<Case> cases{
      {"durations kept", RetimeMode::durations, std::nullopt, 218, 261, 218},
      {"frame counts kept", RetimeMode::frameCounts, std::nullopt, 261, 261, 261},
      // Moved meanwhile: undo maps the moment now shown, at 4 s.
      {"durations kept, the playhead moved", RetimeMode::durations, 100, 218, 120, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two clips of 150 make 300 frames, or 250 once retimed to 25 fps, so each playhead used here
    // lies inside the timeline.
    WorkspaceFixture f(withLengths({150, 150}, StandardRates::fps30));
    Workspace& w = *f.workspace;
    w.seek(261);
    w.changeFrameRate(StandardRates::fps25, c.mode);
    EXPECT_EQ(w.editor().playheadFrame(), c.changed);
    // Moved after the change and before the undo, so the undo can't simply restore the frame from
    // before the change.
    if (c.movedTo) w.seek(*c.movedTo);
    f.undo.undo();
    EXPECT_EQ(f.document.project().sequence.frameRate, StandardRates::fps30);
    EXPECT_EQ(w.editor().playheadFrame(), c.undone);
    f.undo.redo();
    EXPECT_EQ(f.document.project().sequence.frameRate, StandardRates::fps25);
    EXPECT_EQ(w.editor().playheadFrame(), c.redone);
  }
}

TEST(WorkspaceInspectorSequence, TheAutomaticRetimeModeFollowsHalfASecondUnlessChosen) {
  struct Case {
    std::int64_t defaultFrames;
    FrameRate rate;
    std::optional<RetimeMode> chosen;
    RetimeMode expected;
  };
  // The pairs sit on both sides of the limit: at 24 fps 12 frames are half a second and 11 are
  // not, and at 29.97 fps 15 frames just pass 14.985. The last case would keep durations by its
  // length, but the chosen mode overrides it.
  const std::vector<Case> cases{
      {1, StandardRates::fps24, std::nullopt, RetimeMode::frameCounts},
      {90, StandardRates::fps30, std::nullopt, RetimeMode::durations},
      {12, StandardRates::fps24, std::nullopt, RetimeMode::durations},
      {11, StandardRates::fps24, std::nullopt, RetimeMode::frameCounts},
      {15, StandardRates::fps29_97, std::nullopt, RetimeMode::durations},
      {90, StandardRates::fps30, RetimeMode::frameCounts, RetimeMode::frameCounts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultFrames);
    Project project = timeline(1);
    project.sequence.defaultClipFrames = c.defaultFrames;
    project.sequence.frameRate = c.rate;
    WorkspaceFixture f(project);
    // A nullopt leaves the choice open, which is what lets the automatic rule decide.
    f.workspace->editor().setRetimeMode(c.chosen);
    EXPECT_EQ(f.workspace->effectiveRetimeMode(), c.expected);
  }
}

TEST(WorkspaceInspectorSequence, FittingToADurationSpreadsItAndWarnsWhenTheClipsNeedMore) {
  struct Case {
    std::uint32_t clips;
    std::int64_t frames;
    bool fits;
    Frames after;
    std::optional<std::string> step;
    std::optional<std::string> warning;
  };
  // Ten frames over three clips give 4, 3, 3, the odd frame going to the first. Twelve clips can't
  // go below one frame each, so a request for 10 leaves 12 and warns. Asking for the 15 frames
  // already there succeeds without a step, while 0, a negative length or no clips at all are
  // refused in silence.
  const std::vector<Case> cases{
      {3, 10, true, {4, 3, 3}, "Fit to Duration", std::nullopt},
      {12, 10, false, Frames(12, 1), "Fit to Duration",
       "12 clips need at least 12 frames, so the timeline is longer than asked. Choose a longer "
       "duration or remove clips."},
      {3, 0, false, {5, 5, 5}, std::nullopt, std::nullopt},
      {3, -4, false, {5, 5, 5}, std::nullopt, std::nullopt},
      {0, 10, false, {}, std::nullopt, std::nullopt},
      {3, 15, true, {5, 5, 5}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{c.clips, c.frames}));
    WorkspaceFixture f(timeline(c.clips, 5));
    Workspace& w = *f.workspace;
    w.setTimelineViewportWidth(1034);
    // Zooms away from the fitted scale first, so the scale checked at the end must come from
    // fitToDuration.
    w.zoomTimeline(0.5, 0);
    EXPECT_EQ(w.fitToDuration(c.frames), c.fits);
    EXPECT_EQ(durations(f.document.project()), c.after);
    EXPECT_EQ(f.steps(), c.step ? std::vector<std::string>{*c.step} : std::vector<std::string>{});
    const auto& shown = w.editor().statusMessage();
    // Compares optionals, so a case without an expected warning also fails if a message is shown.
    EXPECT_EQ(shown ? std::optional(shown->text) : std::nullopt, c.warning);
    if (shown) {
      EXPECT_EQ(shown->kind, StatusMessage::Kind::warning);
    }
    // A fit that ran, changed or not, shows the whole timeline.
    if (c.frames > 0 && c.clips > 0) {
      // The expected scale is the fitted one or the cap, whichever is smaller, as a timeline of a
      // few frames could otherwise be stretched past the cap to fill the view.
      EXPECT_DOUBLE_EQ(
          w.editor().layout().pixelsPerFrame,
          std::min(w.fittedLayout().pixelsPerFrame.value(), Workspace::largestFittedScale));
    }
  }
}

TEST(WorkspaceInspectorSequence, DefaultLengthsAndSequenceEditsAreNamedSteps) {
  Project project = withLengths({4, 9, 4}, StandardRates::fps30);
  project.sequence.defaultClipFrames = 4;
  WorkspaceFixture f(project);
  Workspace& w = *f.workspace;
  // Only the middle clip differs from the default of 4, yet the edit covers all clips in one step.
  w.applyDefaultDurationToAllClips();
  EXPECT_EQ(durations(f.document.project()), (Frames{4, 4, 4}));
  // Repeated on purpose, like the fade edit below: the second run finds the values already set, so
  // each name appears once in the steps.
  w.applyDefaultDurationToAllClips();
  w.updateSequence(QStringLiteral("Change Fade In"),
                   [](SequenceSettings& s) { s.fadeInFrames = 6; });
  w.updateSequence(QStringLiteral("Change Fade In"),
                   [](SequenceSettings& s) { s.fadeInFrames = 6; });
  EXPECT_EQ(f.document.project().sequence.fadeInFrames, 6);
  EXPECT_EQ(f.steps(),
            (std::vector<std::string>{"Apply Default Duration to All Clips", "Change Fade In"}));
}

}  // namespace workspace_inspector_sequence_test
}  // namespace quorvale::app
