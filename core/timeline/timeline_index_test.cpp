/*
 * Small clip lists with starts and windows worked out by hand check the index's lookups one group
 * at a time. A longer random timeline then compares the fast lookups with linear walks, and the
 * last tests cover independence from later edits and lengths near the 64-bit limit. Expected
 * values rest on two rules: ranges include their start but not their end, and a transition is
 * limited by the shorter of the two clips it joins.
 */
#include "core/timeline/timeline_index.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace timeline_index_test {

using Frames = std::vector<std::int64_t>;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The transition sits on the clip before the cut, so a clip's second argument describes how it
// leads into the next one.
Clip clipOf(std::int64_t frames, std::optional<std::int64_t> transitionFrames = std::nullopt) {
  Clip clip{.durationFrames = frames};
  if (transitionFrames) clip.transitionOut = Transition{.durationFrames = *transitionFrames};
  return clip;
}

TEST(TimelineIndex, BuildsStartsTotalAndClampedCutsInOnePass) {
  // The last clip's transition has no cut after it and is never read.
  const std::vector<Clip> clips{clipOf(10, 12), clipOf(7, 5), clipOf(20), clipOf(3, 9)};
  const TimelineIndex index(clips);
  EXPECT_EQ(index.starts(), (Frames{0, 10, 17, 37}));
  EXPECT_EQ(index.totalFrames(), 40);
  EXPECT_EQ(index.clipCount(), 4);
  ASSERT_EQ(index.cuts().size(), 3u);
  ASSERT_TRUE(index.cuts()[0].has_value());
  EXPECT_EQ(index.cuts()[0]->cutFrame, 10);
  // The 12 frames asked for do not fit: the 7-frame clip gives 3 whole frames to a side, so the
  // window is 2 × 3 = 6. The next cut has the same room and keeps its 5.
  EXPECT_EQ(index.cuts()[0]->length(), 6);
  ASSERT_TRUE(index.cuts()[1].has_value());
  EXPECT_EQ(index.cuts()[1]->cutIndex, 1);
  EXPECT_EQ(index.cuts()[1]->cutFrame, 17);
  EXPECT_EQ(index.cuts()[1]->length(), 5);
  // Clip 2 asks for no transition, yet its cut keeps an entry, so that entry j stays the cut after
  // clip j.
  EXPECT_FALSE(index.cuts()[2].has_value());
  EXPECT_EQ(index.cutFrames(), (Frames{0, 10, 17, 37, 40}));
  EXPECT_EQ(index.clips().size(), 4u);
  EXPECT_EQ(index.clips()[1], clips[1]);
}

TEST(TimelineIndex, EmptyAndSingleClipTimelines) {
  const TimelineIndex empty;
  EXPECT_TRUE(empty.starts().empty());
  EXPECT_EQ(empty.totalFrames(), 0);
  EXPECT_TRUE(empty.cuts().empty());
  EXPECT_EQ(empty.cutFrames(), Frames{0});
  // With no frames there is no valid range to clamp into, so clipIndex also has to answer nothing
  // here, even for frame 0.
  for (const std::int64_t frame : {int64Min, std::int64_t{-1}, std::int64_t{0}, int64Max}) {
    EXPECT_EQ(empty.clipIndex(frame), std::nullopt);
    EXPECT_EQ(empty.clipIndexContaining(frame), std::nullopt);
    EXPECT_EQ(empty.transitionWindow(frame), std::nullopt);
  }
  // The single boundary 0 is below every positive frame and above every negative one.
  EXPECT_EQ(empty.previousCut(5), 0);
  EXPECT_EQ(empty.previousCut(0), std::nullopt);
  EXPECT_EQ(empty.nextCut(-5), 0);
  EXPECT_EQ(empty.nextCut(0), std::nullopt);
  EXPECT_EQ(empty.visibleRange(0), std::nullopt);
  // Index 0 is already past the last clip of an empty timeline, so both ends answer with the
  // total, 0.
  EXPECT_EQ(empty.clipRange(0), (FrameRange{0, 0}));

  // The clip asks for a transition, but without a neighbour there is no cut, and its visible range
  // is not widened.
  const std::vector<Clip> one{clipOf(30, 10)};
  const TimelineIndex single(one);
  EXPECT_TRUE(single.cuts().empty());
  EXPECT_EQ(single.cutTransition(0), std::nullopt);
  EXPECT_EQ(single.visibleRange(0), (FrameRange{0, 30}));
}

TEST(TimelineIndex, ClipUnderAFrameClampedAndStrict) {
  const std::vector<Clip> clips{clipOf(10), clipOf(7), clipOf(20)};
  const TimelineIndex index(clips);
  struct Case {
    std::int64_t frame;
    std::optional<std::int64_t> clamped, strict;
  };
  // Frames 10 and 17 are first frames and belong to the clip they start. Frame 37 is the total,
  // one past the last frame, so only the clamped lookup finds a clip there.
  const Case cases[] = {
      {int64Min, 0, std::nullopt},
      {-5, 0, std::nullopt},
      {0, 0, 0},
      {9, 0, 0},
      {10, 1, 1},
      {16, 1, 1},
      {17, 2, 2},
      {36, 2, 2},
      {37, 2, std::nullopt},
      {int64Max, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(index.clipIndex(c.frame), c.clamped);
    EXPECT_EQ(index.clipIndexContaining(c.frame), c.strict);
  }
}

TEST(TimelineIndex, TransitionWindowsHoldTheFramesAroundTheirCut) {
  // 2 + 2 frames asking for 4: the window holds frames 1 and 2 of the 4-frame timeline.
  const std::vector<Clip> tiny{clipOf(2, 4), clipOf(2)};
  const TimelineIndex tinyIndex(tiny);
  EXPECT_EQ(tinyIndex.transitionWindow(0), std::nullopt);
  EXPECT_EQ(tinyIndex.transitionWindow(1), tinyIndex.cutTransition(0));
  EXPECT_EQ(tinyIndex.transitionWindow(2), tinyIndex.cutTransition(0));
  EXPECT_EQ(tinyIndex.transitionWindow(3), std::nullopt);

  // 10 + 10 asking for 3: frames 9, 10 and 11; the windows of both cuts around the middle
  // clip are found from inside it.
  const std::vector<Clip> clips{clipOf(10, 3), clipOf(10, 4), clipOf(10)};
  const TimelineIndex index(clips);
  std::vector<std::int64_t> inFirst, inSecond;
  // The scan starts before the timeline and runs past its 30 frames, so a window reaching outside
  // would show up in the lists.
  for (std::int64_t frame = -2; frame < 32; ++frame) {
    const auto window = index.transitionWindow(frame);
    if (window && window->cutIndex == 0) inFirst.push_back(frame);
    if (window && window->cutIndex == 1) inSecond.push_back(frame);
  }
  // Frame 9 lies in clip 0 and finds the cut after it; 10 and 11 lie in clip 1 and find the cut
  // before it. With an odd length the extra frame falls after the cut.
  EXPECT_EQ(inFirst, (Frames{9, 10, 11}));
  EXPECT_EQ(inSecond, (Frames{18, 19, 20, 21}));
}

TEST(TimelineIndex, VisibleRangesReachIntoTheTransitionsAtEitherEnd) {
  const std::vector<Clip> clips{clipOf(10, 4), clipOf(10, 3), clipOf(10)};
  const TimelineIndex index(clips);
  EXPECT_EQ(index.visibleRange(0), (FrameRange{0, 12}));
  // Clip 1 covers 10 to 20. The 4-frame window before it adds 2 frames in front, and the 3-frame
  // window after it adds 2 behind, its third frame lying before the cut.
  EXPECT_EQ(index.visibleRange(1), (FrameRange{8, 22}));
  EXPECT_EQ(index.visibleRange(2), (FrameRange{19, 30}));
  EXPECT_EQ(index.visibleRange(-1), std::nullopt);
  EXPECT_EQ(index.visibleRange(3), std::nullopt);
}

TEST(TimelineIndex, IndexesOutsideTheListsAnswerTheTimelineEndsOrNothing) {
  const std::vector<Clip> clips{clipOf(10, 4), clipOf(10)};
  const TimelineIndex index(clips);
  EXPECT_EQ(index.startFrame(1), 10);
  EXPECT_EQ(index.endFrame(1), 20);
  EXPECT_EQ(index.clipRange(0), (FrameRange{0, 10}));
  for (const std::int64_t before : {int64Min, std::int64_t{-1}}) {
    EXPECT_EQ(index.startFrame(before), 0);
    EXPECT_EQ(index.endFrame(before), 0);
    EXPECT_EQ(index.cutTransition(before), std::nullopt);
  }
  // Index 2 is the first one past the end and int64Max the farthest; both must be caught before
  // they are used to read the starts.
  for (const std::int64_t past : {std::int64_t{2}, int64Max}) {
    EXPECT_EQ(index.startFrame(past), 20);
    EXPECT_EQ(index.endFrame(past), 20);
    EXPECT_TRUE(index.clipRange(past).isEmpty());
  }
  EXPECT_TRUE(index.cutTransition(0).has_value());
  // Two clips share a single cut, so an index valid for a clip can still be outside the cut list.
  EXPECT_EQ(index.cutTransition(1), std::nullopt);
}

TEST(TimelineIndex, PreviousAndNextCutAreStrict) {
  const std::vector<Clip> clips{clipOf(10), clipOf(5)};
  const TimelineIndex index(clips);  // boundaries 0, 10, 15
  struct Case {
    std::int64_t frame;
    std::optional<std::int64_t> previous, next;
  };
  // A frame on a boundary skips that boundary in both directions: from 10 the neighbours are 0 and
  // 15. The total, 15, counts as a boundary although no clip starts there, so it is found from 11
  // and from 16.
  const Case cases[] = {
      {int64Min, std::nullopt, 0},
      {-1, std::nullopt, 0},
      {0, std::nullopt, 10},
      {5, 0, 10},
      {10, 0, 15},
      {11, 10, 15},
      {15, 10, std::nullopt},
      {16, 15, std::nullopt},
      {int64Max, 15, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(index.previousCut(c.frame), c.previous);
    EXPECT_EQ(index.nextCut(c.frame), c.next);
  }
}

TEST(TimelineIndex, SnapsToTheNearestBoundaryWithinTheDistance) {
  const std::vector<Clip> clips{clipOf(10), clipOf(5), clipOf(5)};
  const TimelineIndex index(clips);  // boundaries 0, 10, 15, 20
  struct Case {
    double x, distance;
    std::optional<std::int64_t> snapped;
  };
  // For 12.5 the search below starts from 13 and finds 10, and the one above starts from 12 and
  // finds 15. For exactly 10 they start from 11 and 9, so both find 10 itself at distance 0. A NaN
  // or negative distance fails the final comparison, whichever boundary is nearest.
  const Case cases[] = {
      {12.5, 2.5, 10},           // equally far from 10 and 15: the one below wins
      {12.5, 2, std::nullopt},   // neither within 2
      {13, 2, 15},               // 15 is nearer
      {10, 0, 10},               // on a boundary, distance inclusive
      {10.5, 0.5, 10},           //
      {-3, 5, 0},                // only a boundary above
      {-3, 2, std::nullopt},     //
      {24, 4, 20},               // only a boundary below
      {1e30, inf, 20},           // far beyond the 64-bit range
      {-1e30, inf, 0},           //
      {nan, 5, std::nullopt},    // a position that is not a number never snaps
      {inf, inf, std::nullopt},  //
      {12, nan, std::nullopt},   //
      {12, -1, std::nullopt},    //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " within " << c.distance);
    EXPECT_EQ(index.snapFrame(c.x, c.distance), c.snapped);
  }
}

// The bisections against plain walks over the clips, on a timelapse-like timeline of short
// clips with transitions here and there.
TEST(TimelineIndex, LookupsAgreeWithWalksOverTheClips) {
  // The fixed seed repeats the same clip list from run to run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 random(7);
  std::vector<Clip> clips;
  for (int i = 0; i < 300; ++i) {
    const std::int64_t frames = std::uniform_int_distribution<std::int64_t>(1, 6)(random);
    // About one clip in three asks for a transition, of up to 8 frames against clips of at most 6,
    // so requests larger than the room occur as well.
    const bool transition = std::uniform_int_distribution<int>(0, 2)(random) == 0;
    clips.push_back(
        clipOf(frames, transition ? std::optional<std::int64_t>(
                                        std::uniform_int_distribution<std::int64_t>(1, 8)(random))
                                  : std::nullopt));
  }
  const TimelineIndex index(clips);
  const Frames boundaries = index.cutFrames();
  // Three frames beyond either end bring in the answers for frames outside the timeline.
  for (std::int64_t frame = -3; frame <= index.totalFrames() + 3; ++frame) {
    SCOPED_TRACE(frame);
    // Every clip here has at least one frame and the ranges do not overlap, so at most one can
    // match.
    std::optional<std::int64_t> containing;
    for (std::int64_t i = 0; i < index.clipCount(); ++i)
      if (index.clipRange(i).contains(frame)) containing = i;
    EXPECT_EQ(index.clipIndexContaining(frame), containing);

    // The index looks only at the two cuts beside the frame's clip, while this walk tries all of
    // them. It would expose a window reaching past a neighbouring clip, and the overlap check
    // matters because transitionWindow returns the first match.
    std::optional<CutTransition> window;
    for (const auto& cut : index.cuts())
      if (cut && cut->frameRange().contains(frame)) {
        EXPECT_FALSE(window.has_value()) << "two transition windows overlap";
        window = cut;
      }
    EXPECT_EQ(index.transitionWindow(frame), window);

    // The boundaries are in ascending order, so the last one below the frame is the greatest and
    // the first one above it the smallest.
    std::optional<std::int64_t> previous, next;
    for (const std::int64_t b : boundaries) {
      if (b < frame) previous = b;
      if (b > frame && !next) next = b;
    }
    EXPECT_EQ(index.previousCut(frame), previous);
    EXPECT_EQ(index.nextCut(frame), next);
  }
}

TEST(TimelineIndex, KeepsDescribingTheClipsItWasBuiltFrom) {
  std::vector<Clip> clips{clipOf(10), clipOf(20)};
  const TimelineIndex fromVector(clips);
  // Built from a vector, the index holds its own clips, so this edit must not reach it.
  clips[0].durationFrames = 99;
  EXPECT_EQ(fromVector.clips()[0].durationFrames, 10);

  CowList<Clip> list{clipOf(10), clipOf(20)};
  const TimelineIndex fromList(list);
  // Here the index and the list may share storage; modifying the list has to leave the index's
  // clips as they were.
  list.modify(1, [](Clip& clip) { clip.durationFrames = 1; });
  EXPECT_EQ(fromList.clips()[1].durationFrames, 20);
  EXPECT_EQ(fromList.totalFrames(), 30);
}

// Lengths near the 64-bit limit saturate: clips past the limit start at it and last no frames,
// and no lookup reads out of range or overflows.
TEST(TimelineIndex, LengthsNearTheLimitSaturate) {
  // The first sum still fits, at int64Max - 1. Adding the second length saturates at int64Max,
  // which becomes both the last clip's start and the total.
  const std::vector<Clip> clips{clipOf(int64Max - 1, int64Max), clipOf(int64Max, int64Max),
                                clipOf(5)};
  const TimelineIndex index(clips);
  EXPECT_EQ(index.starts(), (Frames{0, int64Max - 1, int64Max}));
  EXPECT_EQ(index.totalFrames(), int64Max);
  EXPECT_EQ(index.endFrame(0), int64Max - 1);
  // Only one frame of the second clip's length fits below the limit.
  EXPECT_EQ(index.clipRange(1), (FrameRange{int64Max - 1, int64Max}));
  EXPECT_TRUE(index.clipRange(2).isEmpty());
  EXPECT_EQ(index.clipIndexContaining(int64Max - 2), 0);
  EXPECT_EQ(index.clipIndexContaining(int64Max - 1), 1);
  EXPECT_EQ(index.clipIndexContaining(int64Max), std::nullopt);
  // The frame is clamped to int64Max - 1 first, which is below the empty last clip's start, so the
  // clip before it is found.
  EXPECT_EQ(index.clipIndex(int64Max), 1);
  EXPECT_EQ(index.clipIndex(int64Min), 0);

  ASSERT_TRUE(index.cutTransition(0).has_value());
  const CutTransition first = *index.cutTransition(0);
  // Half of either long clip, rounded down, is (int64Max - 1) / 2, so the room is int64Max - 1,
  // one frame less than asked for.
  EXPECT_EQ(first.length(), int64Max - 1);
  EXPECT_EQ(index.transitionWindow(int64Max - 2), first);
  // The room at a cut is set by the shorter clip, here the 5-frame one: 2 × min(huge, 2).
  ASSERT_TRUE(index.cutTransition(1).has_value());
  EXPECT_EQ(index.cutTransition(1)->length(), 4);
  EXPECT_EQ(index.visibleRange(1)->start, int64Max - 1 - first.framesBefore);
  EXPECT_EQ(index.visibleRange(2)->end, int64Max);

  // The limit appears twice among the boundaries, as the last start and as the total; a strict
  // search has to step over both.
  EXPECT_EQ(index.previousCut(int64Max), int64Max - 1);
  EXPECT_EQ(index.nextCut(int64Max - 1), int64Max);
  EXPECT_EQ(index.nextCut(int64Max), std::nullopt);
  // Doubles can not tell the last two boundaries apart; either is a sound answer.
  EXPECT_GE(index.snapFrame(9.3e18, inf).value_or(0), int64Max - 1);
  // This position is below the 64-bit range, so no boundary lies under it and the first one above,
  // 0, wins at the unlimited distance.
  EXPECT_EQ(index.snapFrame(-9.3e18, inf), 0);
}

}  // namespace timeline_index_test
}  // namespace quorvale
