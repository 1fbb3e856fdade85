#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/editor/timeline_layout.hpp"

namespace quorvale {
namespace timeline_hit_testing_test {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Clip clipOf(std::int64_t frames, std::optional<std::int64_t> transitionFrames = std::nullopt) {
  Clip clip{.durationFrames = frames};
  if (transitionFrames) clip.transitionOut = Transition{.durationFrames = *transitionFrames};
  return clip;
}

TimelineIndex indexOf(const std::vector<Clip>& clips) {
  return TimelineIndex(clips);
}

struct HitCase {
  double x, yFraction;
  TimelineHit expected;
};

void expectHits(const TimelineLayout& layout, const TimelineIndex& index,
                std::initializer_list<HitCase> cases) {
  for (const HitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.yFraction);
    const TimelineHit hit = layout.hitTest(c.x, c.yFraction, index);
    EXPECT_EQ(hit.kind, c.expected.kind);
    EXPECT_EQ(hit.index, c.expected.index);
  }
}

TEST(TimelineHitTesting, TransitionsOwnTheTopOfTheLaneNearTheirCut) {
  // 30-frame clips at 1 point per frame from x = 0, a 2-frame transition at the cut (x 30),
  // no transition at the second cut (x 60).
  const TimelineIndex index = indexOf({clipOf(30, 2), clipOf(30), clipOf(30)});
  const TimelineLayout layout{1, 0, 0};
  expectHits(layout, index,
             {
                 {31, 0.3, TimelineHit::transition(0)},
                 {24, 0.3, TimelineHit::transition(0)},  // 6 points before the cut
                 {36, 0.4, TimelineHit::transition(0)},  // the band's lower edge belongs to it
                 {36.5, 0.3, TimelineHit::clip(1)},
                 {31, 0.41, TimelineHit::clip(1)},
                 {29, 0.5, TimelineHit::trimHandle(0)},
                 {61, 0.1, TimelineHit::clip(2)},  // a plain cut has no transition to hit
                 {31, nan, TimelineHit::clip(1)},
             });
  // A long transition is as wide as it plays: 20 frames reach 10 points to either side.
  const TimelineIndex wide = indexOf({clipOf(30, 20), clipOf(30)});
  expectHits(layout, wide,
             {
                 {20, 0.2, TimelineHit::transition(0)},
                 {19.9, 0.2, TimelineHit::clip(0)},
                 {40, 0.2, TimelineHit::transition(0)},
             });
}

TEST(TimelineHitTesting, TrimHandlesSitAtTheRightEdgeAndShrinkWithShortClips) {
  const TimelineIndex index = indexOf({clipOf(30), clipOf(30)});
  // At 1 point per frame the handle is 8 points wide, and reaches on for 4 past the end.
  expectHits(TimelineLayout{1, 0, 0}, index,
             {
                 {0, 0.7, TimelineHit::clip(0)},  // no handle at the left edge
                 {21.9, 0.7, TimelineHit::clip(0)},
                 {22, 0.7, TimelineHit::trimHandle(0)},
                 {29.9, 0.7, TimelineHit::trimHandle(0)},
                 {30, 0.7, TimelineHit::clip(1)},
                 {60, 0.7, TimelineHit::trimHandle(1)},
                 {64, 0.7, TimelineHit::trimHandle(1)},
                 {64.1, 0.7, TimelineHit::empty()},
                 {-0.1, 0.7, TimelineHit::empty()},
                 {-1e300, 0.7, TimelineHit::empty()},
             });
  // At 0.5 points per frame the clips are 15 points wide: handles of 5, and 2.5 past the end.
  expectHits(TimelineLayout{0.5, 0, 0}, index,
             {
                 {9.9, 0.7, TimelineHit::clip(0)},
                 {10, 0.7, TimelineHit::trimHandle(0)},
                 {32.5, 0.7, TimelineHit::trimHandle(1)},
                 {32.6, 0.7, TimelineHit::empty()},
             });
}

TEST(TimelineHitTesting, NothingIsHitOnAnEmptyTimelineOrAtABrokenX) {
  expectHits(TimelineLayout{}, TimelineIndex{},
             {{0, 0.2, TimelineHit::empty()}, {50, 0.7, TimelineHit::empty()}});
  const TimelineIndex index = indexOf({clipOf(30, 4), clipOf(30)});
  expectHits(TimelineLayout{}, index,
             {{nan, 0.2, TimelineHit::empty()},
              {inf, 0.7, TimelineHit::empty()},
              {-inf, 0.7, TimelineHit::empty()}});
}

TEST(TimelineHitTesting, DropSlotsSplitEachClipAtItsMidpoint) {
  const TimelineIndex index = indexOf({clipOf(10), clipOf(20)});
  const TimelineLayout layout{1, 0, 0};
  struct Case {
    double x;
    std::int64_t slot;
  };
  const Case cases[] = {{-3, 0}, {0, 0},  {4.9, 0},  {5, 1},   {15, 1},   {19.9, 1}, {20, 2},
                        {29, 2}, {30, 2}, {1000, 2}, {nan, 0}, {-inf, 0}, {inf, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(layout.dropSlot(c.x, index), c.slot);
  }
  EXPECT_EQ(layout.dropSlot(10, TimelineIndex{}), 0);
}

TEST(TimelineHitTesting, DropIndicatorsStandAtClipStartsOrTheEnd) {
  const TimelineIndex index = indexOf({clipOf(10), clipOf(20)});
  const TimelineLayout layout{2, 0, 10};
  EXPECT_EQ(layout.xOfSlot(0, index), 10);
  EXPECT_EQ(layout.xOfSlot(1, index), 30);
  EXPECT_EQ(layout.xOfSlot(2, index), 70);
  EXPECT_EQ(layout.xOfSlot(-4, index), 10);
  EXPECT_EQ(layout.xOfSlot(int64Max, index), 70);
  EXPECT_EQ(layout.xOfSlot(3, TimelineIndex{}), 10);
}

TEST(TimelineHitTesting, VisibleClipsCoverTheViewAndNoMore) {
  std::vector<Clip> clips(10, clipOf(10));  // clip i spans x 10 i ... 10 i + 10
  const TimelineIndex index(clips);
  struct Case {
    double scroll, inset, width;
    ClipIndexRange expected;
  };
  const Case cases[] = {
      {0, 0, 25, {0, 3}},    // to x 25 and the clip at its ceiling, frame 25
      {15, 0, 25, {1, 5}},   // positions 15...40: the clip at frame 40 starts right there
      {0, 0, 1e9, {0, 10}},  //
      {100, 0, 25, {}},      // scrolled past the end
      {0, 500, 25, {}},      // the content starts right of the view
      {0, 0, -5, {0, 1}},    // a negative width is a point
      {1e300, 0, 25, {}},    //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scroll << ", " << c.inset << ", " << c.width);
    EXPECT_EQ((TimelineLayout{1, c.scroll, c.inset}).visibleClipRange(c.width, index), c.expected);
  }
  EXPECT_EQ(TimelineLayout{}.visibleClipRange(500, TimelineIndex{}), ClipIndexRange{});
}

// A timeline whose last clips run past the 64-bit limit still hits, drops and draws sensibly.
TEST(TimelineHitTesting, SaturatedTimelinesAreSafe) {
  const TimelineIndex index = indexOf({clipOf(int64Max, int64Max), clipOf(int64Max), clipOf(3)});
  const TimelineLayout layout{0.005, 0, 0};
  EXPECT_EQ(layout.hitTest(10, 0.7, index), TimelineHit::clip(0));
  EXPECT_EQ(layout.hitTest(10, 0.1, index), TimelineHit::clip(0));
  EXPECT_EQ(layout.dropSlot(10, index), 0);
  EXPECT_EQ(layout.dropSlot(1e300, index), 3);
  EXPECT_EQ(layout.hitTest(1e300, 0.7, index), TimelineHit::empty());
  EXPECT_EQ(layout.visibleClipRange(1000, index), (ClipIndexRange{0, 1}));
  EXPECT_EQ((TimelineLayout{0.005, 1e300, 0}).visibleClipRange(1000, index), ClipIndexRange{});
}

}  // namespace timeline_hit_testing_test
}  // namespace quorvale
