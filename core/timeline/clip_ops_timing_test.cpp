/*
 * Checks how clip lengths, transitions and motion are applied over a scope, and how a project is
 * retimed to another frame rate. Most cases build a numbered timeline of 3-frame clips, run one
 * operation and compare lengths or fields clip by clip. Expected values are written out by hand,
 * so rounding, remainders and the one-frame minimum show up as exact numbers. Where an operation
 * should change nothing, the project is compared with an earlier copy, often by storage address,
 * which also catches a needless write of equal values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "core/timeline/clip_ops.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale {
namespace {

using namespace testing_support;

constexpr auto int64Top = std::numeric_limits<std::int64_t>::max();

// `setDuration` assigns the number as given, so the minimum of one frame has to come from how the
// changed clip is stored: 0 and -5 both read back as 1. Id 99 names no clip and has no effect.
TEST(SetDuration, EveryClipInScopeGetsAtLeastOneFrame) {
  struct Row {
    std::int64_t frames;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Row> rows = {{12, {3, 12, 3, 12}},
                                 {0, {3, 1, 3, 1}},
                                 {-5, {3, 1, 3, 1}},
                                 {int64Top, {3, int64Top, 3, int64Top}}};
  for (const Row& row : rows) {
    Project project = timeline(4);
    ClipOps::setDuration(row.frames, scopeOf({1, 3, 99}), project);
    EXPECT_EQ(durations(project), row.expected) << row.frames;
  }
  Project project = timeline(4);
  const Project before = project;
  // The clips are already 3 frames long, so setting 3 must not detach the list from the copy.
  ClipOps::setDuration(3, ClipScope::all(), project);
  EXPECT_TRUE(sharesStorage(before.clips, project.clips));
  ClipOps::setDuration(7, ClipScope::all(), project);
  EXPECT_EQ(durations(project), (std::vector<std::int64_t>(4, 7)));
}

TEST(FitToDuration, SpreadsTheTotalWithTheRemainderFirst) {
  struct Row {
    std::int64_t total;
    std::uint32_t clips;
    std::vector<std::int64_t> expected;
  };
  // The total is divided with truncation and the first clips take the remainder: 11 over 3 is 3
  // each with 2 left, giving 4, 4, 3. For 2 over 3 the shares are 1, 1, 0 and the 0 is raised to
  // 1, so the result is longer than asked. For -7 every share is -2, since a negative remainder
  // hands out no extra frame, and each is raised to 1.
  const std::vector<Row> rows = {
      {10, 3, {4, 3, 3}}, {9, 3, {3, 3, 3}},  {11, 3, {4, 4, 3}},
      {2, 3, {1, 1, 1}},  // fewer frames than clips: every clip keeps one
      {0, 2, {1, 1}},     {-7, 3, {1, 1, 1}}, {int64Top, 2, {int64Top / 2 + 1, int64Top / 2}},
      {5, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    Project project = timeline(row.clips);
    ClipOps::fitToDuration(row.total, ClipScope::all(), project);
    EXPECT_EQ(durations(project), row.expected);
  }
  // Only the scope is spread, in timeline order.
  Project project = timeline(5);
  // 7 frames over two clips are 4 and 3. Clip 1 gets the 4 because it comes first on the timeline,
  // although the scope names clip 4 first.
  ClipOps::fitToDuration(7, scopeOf({4, 1}), project);
  EXPECT_EQ(durations(project), (std::vector<std::int64_t>{3, 4, 3, 3, 3}));
}

TEST(FitToAudio, SpreadsThePlayableLengthAfterTheTrim) {
  Project project = timeline(7);
  project.soundtrack =
      Soundtrack{.path = "/Music/song.m4a", .durationSeconds = 12.4, .trimInSeconds = 2.4};
  project.soundtrack->loop = true;  // looping plays no part
  ASSERT_TRUE(ClipOps::fitToAudio(project));
  EXPECT_EQ(project.totalFrames(), 300);  // 10 s at 30 fps
  // 300 frames over 7 clips are 42 each with 6 left over, so six clips get 43 and the last stays
  // at 42.
  EXPECT_EQ(durations(project), (std::vector<std::int64_t>{43, 43, 43, 43, 43, 43, 42}));

  struct Row {
    const char* what;
    std::optional<Soundtrack> soundtrack;
    std::uint32_t clips;
  };
  // Each row must make `fitToAudio` return false. For the short one, 0.01 s at 30 fps is 0.3 of a
  // frame, which rounds to 0 frames and is refused rather than stretched to one frame per clip.
  const std::vector<Row> rows = {
      {"no soundtrack", std::nullopt, 3},
      {"trimmed to the end", Soundtrack{.path = "/s.m4a", .durationSeconds = 5, .trimInSeconds = 5},
       3},
      {"trimmed past the end",
       Soundtrack{.path = "/s.m4a", .durationSeconds = 5, .trimInSeconds = 9}, 3},
      {"less than half a frame", Soundtrack{.path = "/s.m4a", .durationSeconds = 0.01}, 3},
      {"no clips", Soundtrack{.path = "/s.m4a", .durationSeconds = 10}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Project unchanged = timeline(row.clips);
    unchanged.soundtrack = row.soundtrack;
    const Project before = unchanged;
    EXPECT_FALSE(ClipOps::fitToAudio(unchanged));
    // Comparing whole projects shows that a refused fit also leaves the soundtrack and the
    // sequence settings alone.
    EXPECT_EQ(unchanged, before);
  }
}

TEST(ApplyTransition, NeverTouchesTheLastClip) {
  const Transition wipe{TransitionKind::wipe, 20, Direction::down};
  struct Row {
    const char* what;
    std::uint32_t clips;
    ClipScope scope;
    std::vector<bool> expected;
  };
  // `expected` tells, per clip, whether it carries the wipe afterwards. Selecting clips 1 and 3 of
  // four sets just clip 1, because the loop ends before the last clip whatever the scope says.
  const std::vector<Row> rows = {
      {"all", 3, ClipScope::all(), {true, true, false}},
      {"one clip alone", 1, ClipScope::all(), {false}},
      {"the last clip only", 3, scopeOf({2}), {false, false, false}},
      {"a selection", 4, scopeOf({1, 3}), {false, true, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Project project = timeline(row.clips);
    ClipOps::applyTransition(wipe, row.scope, project);
    std::vector<bool> set;
    for (const Clip& clip : project.clips) set.push_back(clip.transitionOut == wipe);
    EXPECT_EQ(set, row.expected);
  }

  // Removing leaves the last clip's inert transition alone as well.
  Project project = timeline(3);
  // The last clip is given a transition directly, since `applyTransition` would never put one
  // there.
  for (std::size_t i = 0; i < 3; ++i)
    project.clips.modify(i, [&](Clip& clip) { clip.transitionOut = wipe; });
  ClipOps::applyTransition(std::nullopt, ClipScope::all(), project);
  EXPECT_EQ(project.clips[0].transitionOut, std::nullopt);
  EXPECT_EQ(project.clips[1].transitionOut, std::nullopt);
  EXPECT_EQ(project.clips[2].transitionOut, wipe);
  const Project before = project;
  // The second removal finds nothing left to clear on the first two clips, so the list must stay
  // shared.
  ClipOps::applyTransition(std::nullopt, ClipScope::all(), project);
  EXPECT_TRUE(sharesStorage(before.clips, project.clips));
}

TEST(ApplyMotion, SetsTheSameMotionOnTheScope) {
  Project project = timeline(3);
  ClipOps::applyMotion(MotionPreset::panUp, 0.8, Easing::easeOut, scopeOf({0, 2}), project);
  EXPECT_EQ(project.clips[0].motion, (Motion{MotionPreset::panUp, 0.8, Easing::easeOut}));
  EXPECT_EQ(project.clips[1].motion, Motion::none());
  EXPECT_EQ(project.clips[2].motion, project.clips[0].motion);
  // A number from code that is not finite cannot reach the file.
  ClipOps::applyMotion(MotionPreset::zoomIn, std::nan(""), Easing::linear, ClipScope::all(),
                       project);
  // The NaN amount must be stored as 0. A NaN left in a clip would also compare unequal to itself,
  // so the clip would look changed each time.
  for (const Clip& clip : project.clips) EXPECT_EQ(clip.motion.amount, 0.0);
}

TEST(ApplyMotionStyle, CountsPositionsWithinTheScope) {
  Project project = timeline(9);
  std::mt19937_64 generator(1);
  // Clips 3, 4 and 7 take positions 0, 1 and 2 of the alternating style: zoom in, zoom out, pan
  // right. The clips between them use up no position, so the pattern doesn't depend on where the
  // selection lies.
  ClipOps::applyMotionStyle(MotionStyle::alternate, 0.6, Easing::linear, scopeOf({3, 4, 7}),
                            generator, project);
  EXPECT_EQ(project.clips[3].motion, (Motion{MotionPreset::zoomIn, 0.6, Easing::linear}));
  EXPECT_EQ(project.clips[4].motion.preset, MotionPreset::zoomOut);
  EXPECT_EQ(project.clips[7].motion.preset, MotionPreset::panRight);
  EXPECT_EQ(project.clips[5].motion, Motion::none());

  struct Amount {
    double given, stored;
  };
  // The amount is limited to 0 through 1 before it is stored: 1.5 and infinity become 1, -2 and
  // NaN become 0. The style without motion still stores amount and easing, so these rows can read
  // them back.
  for (const Amount& amount : {Amount{1.5, 1.0}, Amount{-2, 0.0}, Amount{std::nan(""), 0.0},
                               Amount{std::numeric_limits<double>::infinity(), 1.0}}) {
    ClipOps::applyMotionStyle(MotionStyle::none, amount.given, Easing::easeIn, ClipScope::all(),
                              generator, project);
    for (const Clip& clip : project.clips)
      EXPECT_EQ(clip.motion, (Motion{MotionPreset::none, amount.stored, Easing::easeIn}))
          << amount.given;
  }
}

TEST(ApplyMotionStyle, RandomNeverRepeatsThePreviousClipInScope) {
  const Project start = timeline(60);
  std::unordered_set<Uuid> scope;
  for (std::uint32_t n = 0; n < 60; n += 3) scope.insert(clipID(n));
  // Several seeds are tried because a single random run could avoid repeats by luck.
  for (std::uint64_t seed = 0; seed < 10; ++seed) {
    Project project = start;
    std::mt19937_64 generator(seed);
    ClipOps::applyMotionStyle(MotionStyle::random, 0.5, Easing::easeInOut, ClipScope::clips(scope),
                              generator, project);
    // This mirrors the operation's own memory of the last preset. Starting from `none` is
    // harmless, as clips in scope must never get `none` here.
    MotionPreset previous = MotionPreset::none;
    for (std::uint32_t n = 0; n < 60; ++n) {
      const MotionPreset preset = project.clips[n].motion.preset;
      if (n % 3 != 0) {
        EXPECT_EQ(preset, MotionPreset::none);
        // Skipping without updating `previous` matters: it means clip 3 is compared with clip 0,
        // its predecessor in scope, and not with clip 2.
        continue;
      }
      EXPECT_NE(preset, MotionPreset::none);
      EXPECT_NE(preset, previous) << "seed " << seed << " at " << n;
      previous = preset;
    }
    Project again = start;
    // The same seed on a fresh generator must give the same presets, so the draws depend on
    // nothing but the generator and the scope.
    std::mt19937_64 same(seed);
    ClipOps::applyMotionStyle(MotionStyle::random, 0.5, Easing::easeInOut, ClipScope::clips(scope),
                              same, again);
    EXPECT_EQ(again, project);
  }
}

TEST(UpdateClips, ChangesTheScopeInTimelineOrder) {
  Project project = timeline(5);
  std::vector<int> visited;
  ClipOps::updateClips(scopeOf({4, 0, 2}), project, [&](Clip& clip) {
    // The fixture writes the clip number into the last four id bytes, highest first, so byte 15
    // alone is the number for timelines of up to 256 clips.
    visited.push_back(clip.id.bytes()[15]);
    clip.adjust.exposure = 0.5;
  });
  EXPECT_EQ(visited, (std::vector{0, 2, 4}));
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(project.clips[i].adjust.exposure, i % 2 == 0 ? 0.5 : 0.0) << i;

  const Project before = project;
  // The callback runs but leaves each clip equal to what it was, and an equal clip must not be
  // written back.
  ClipOps::updateClips(ClipScope::all(), project,
                       [](Clip& clip) { clip.adjust.exposure = clip.adjust.exposure; });
  EXPECT_TRUE(sharesStorage(before.clips, project.clips));
}

TEST(Retime, KeepingDurationsConvertsCumulativeEnds) {
  struct Row {
    const char* what;
    FrameRate from, to;
    std::vector<std::int64_t> lengths, expected;
  };
  // Lengths are differences between converted ends. From 24 to 30 fps the ends 3, 6, 9 become
  // 3.75, 7.5, 11.25, rounded to 4, 8, 11. From 30 to 25 fps the fourth end converts to 3.33, but
  // the third clip already ends at 3, so the end is pushed to 4. Each clip thus keeps a frame and
  // the total stays 6 instead of 5.
  const std::vector<Row> rows = {
      {"24 to 30",
       StandardRates::fps24,
       StandardRates::fps30,
       {3, 3, 3},
       {4, 4, 3}},  // ends 4, 8, 11
      {"30 to 25 keeps a frame each",
       StandardRates::fps30,
       StandardRates::fps25,
       {1, 1, 1, 1, 1, 1},
       {1, 1, 1, 1, 1, 1}},
      {"30 to 24", StandardRates::fps30, StandardRates::fps24, {30, 45, 15}, {24, 36, 12}},
      {"29.97 to 30", StandardRates::fps29_97, StandardRates::fps30, {1001}, {1002}},
      {"12 to 60", StandardRates::fps12, StandardRates::fps60, {1, 2}, {5, 10}},
      {"no clips", StandardRates::fps24, StandardRates::fps30, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Project project;
    project.sequence.frameRate = row.from;
    std::vector<Clip> clips;
    for (std::int64_t length : row.lengths) clips.push_back(Clip{.durationFrames = length});
    project.clips.assign(clips);
    ClipOps::retime(row.to, RetimeMode::durations, project);
    EXPECT_EQ(project.sequence.frameRate, row.to);
    EXPECT_EQ(durations(project), row.expected);
  }

  // Rounding does not add up along the timeline: 48 × 3 frames at 24 fps are six seconds.
  Project project = timeline(48);
  project.sequence.frameRate = StandardRates::fps24;
  ClipOps::retime(StandardRates::fps30, RetimeMode::durations, project);
  EXPECT_EQ(project.totalFrames(), 180);
}

TEST(Retime, KeepingDurationsConvertsTransitionsDefaultsAndFades) {
  Project project = timeline(2);
  project.sequence.frameRate = StandardRates::fps24;
  project.clips.modify(0, [](Clip& clip) {
    clip.transitionOut = Transition{TransitionKind::zoom, 12, Direction::up};
  });
  project.clips.modify(1, [](Clip& clip) {
    clip.transitionOut = Transition{TransitionKind::push, 1, Direction::up};
  });
  project.sequence.defaultClipFrames = 1;
  project.sequence.defaultTransition.durationFrames = 24;
  // A fade of 0 must remain 0. Fades have a lower limit of 0, unlike clip and transition lengths,
  // so that retiming never introduces a fade where there was none.
  project.sequence.fadeInFrames = 0;
  project.sequence.fadeOutFrames = 10;
  // Going from 24 to 12 fps halves each length: 12 becomes 6, 24 becomes 12 and 10 becomes 5. The
  // one-frame transition and the one-frame default come to half a frame and must still end up as
  // 1.
  ClipOps::retime(StandardRates::fps12, RetimeMode::durations, project);
  EXPECT_EQ(project.clips[0].transitionOut->durationFrames, 6);
  EXPECT_EQ(project.clips[1].transitionOut->durationFrames,
            1);  // half a frame rounds up, at least 1
  EXPECT_EQ(project.sequence.defaultClipFrames, 1);
  EXPECT_EQ(project.sequence.defaultTransition.durationFrames, 12);
  EXPECT_EQ(project.sequence.fadeInFrames, 0);
  EXPECT_EQ(project.sequence.fadeOutFrames, 5);

  Project faster = timeline(1);
  faster.clips.modify(0, [](Clip& clip) {
    clip.transitionOut = Transition{TransitionKind::zoom, 12, Direction::up};
  });
  faster.sequence.frameRate = StandardRates::fps24;
  ClipOps::retime(StandardRates::fps30, RetimeMode::durations, faster);
  // 12 frames at 24 fps last half a second, which is 15 frames at 30 fps.
  EXPECT_EQ(faster.clips[0].transitionOut->durationFrames, 15);
  EXPECT_EQ(faster.sequence.defaultClipFrames, 38);  // 30 frames at 24 fps: 37.5, half up
  EXPECT_EQ(faster.sequence.defaultTransition.durationFrames, 19);
}

TEST(Retime, KeepingFrameCountsOrTheSameRateChangesOnlyTheRate) {
  Project project = timeline(3, 7);
  project.sequence.frameRate = StandardRates::fps24;
  project.sequence.fadeOutFrames = 9;
  project.clips.modify(0, [](Clip& clip) { clip.transitionOut = Transition{}; });

  Project counts = project;
  ClipOps::retime(StandardRates::fps60, RetimeMode::frameCounts, counts);
  // The expected project differs in the rate alone, so the comparison also covers the transition
  // and the fade, whose frame counts must stay as they were.
  Project expected = project;
  expected.sequence.frameRate = StandardRates::fps60;
  EXPECT_EQ(counts, expected);
  EXPECT_TRUE(sharesStorage(project.clips, counts.clips));

  for (RetimeMode mode : allCases<RetimeMode>()) {
    Project same = project;
    // The two rates compare equal, so `retime` returns before it looks at the mode, and both modes
    // must leave the project untouched.
    ClipOps::retime(FrameRate(48, 2), mode, same);  // 24/1 once reduced
    EXPECT_EQ(same, project);
    EXPECT_TRUE(sharesStorage(project.clips, same.clips));
  }
}

TEST(Retime, HugeLengthsSaturateInsteadOfOverflowing) {
  Project project;
  project.sequence.frameRate = StandardRates::fps24;
  // Two halves still add up within range, but the third clip takes the old end to the limit. At
  // five times the rate, the first converted end is already out of range.
  project.clips.assign({Clip{.durationFrames = int64Top / 2}, Clip{.durationFrames = int64Top / 2},
                        Clip{.durationFrames = int64Top}, Clip{.durationFrames = 1}});
  ClipOps::retime(FrameRate(120, 1), RetimeMode::durations, project);
  // Once the new end sits at the limit, later clips have a difference of 0 left, yet each must
  // still hold at least one frame.
  for (const Clip& clip : project.clips) EXPECT_GE(clip.durationFrames, 1);
  EXPECT_EQ(project.totalFrames(), int64Top);
}

TEST(RetimeMode, CasesInOrderWithoutFallback) {
  EXPECT_EQ(allCases<RetimeMode>(), (std::array{RetimeMode::frameCounts, RetimeMode::durations}));
  EXPECT_EQ(rawValue(RetimeMode::durations), "durations");
  EXPECT_EQ(caseNamed<RetimeMode>("frameCounts"), RetimeMode::frameCounts);
  // Names must match in case too: a capital D finds no value and gives no default in its place.
  EXPECT_EQ(caseNamed<RetimeMode>("Durations"), std::nullopt);
  static_assert(!LenientRawEnum<RetimeMode>);
}

}  // namespace
}  // namespace quorvale
