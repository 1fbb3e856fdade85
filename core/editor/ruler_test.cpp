#include "core/editor/ruler.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/editor/timeline_layout.hpp"

namespace quorvale {
namespace ruler_test {

using Steps = std::vector<std::int64_t>;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Steps firstSteps(const FrameRate& rate, std::size_t count) {
  const auto steps = RulerScale::candidateSteps(rate);
  return Steps(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(count));
}

TEST(RulerScale, StepsAreTheRateDivisorsThenWholeSeconds) {
  EXPECT_EQ(firstSteps(StandardRates::fps24, 10), (Steps{1, 2, 3, 4, 6, 8, 12, 24, 48, 120}));
  EXPECT_EQ(firstSteps(StandardRates::fps30, 10), (Steps{1, 2, 3, 5, 6, 10, 15, 30, 60, 150}));
  EXPECT_EQ(firstSteps(StandardRates::fps29_97, 10), firstSteps(StandardRates::fps30, 10));
  EXPECT_EQ(firstSteps(FrameRate(1, 1), 4), (Steps{1, 2, 5, 10}));
  EXPECT_EQ(RulerScale::candidateSteps(StandardRates::fps24).back(), 24 * 36000);
  EXPECT_EQ(RulerScale::candidateSteps(FrameRate(120, 1)).back(), 120 * 36000);
}

TEST(RulerScale, ChoosesTheShortestStepsThatAreWideEnough) {
  struct Case {
    FrameRate rate;
    double pixelsPerFrame, minMajorSpacing;
    RulerScale expected;
  };
  const Case cases[] = {
      {StandardRates::fps24, 6, 90, {24, 3}},
      {StandardRates::fps30, 1, 90, {150, 30}},
      // 2,880 frames would be wide enough but does not divide the 15-minute major step.
      {StandardRates::fps24, 0.005, 90, {21'600, 7'200}},
      {StandardRates::fps24, 120, 90, {1, 1}},
      {StandardRates::fps25, 120, 90, {1, 1}},
      // A zoom that is not a positive finite number counts as 1 point per frame.
      {StandardRates::fps24, 0, 90, {120, 24}},
      {StandardRates::fps24, nan, 90, {120, 24}},
      {StandardRates::fps24, inf, 90, {120, 24}},
      // Nothing wide enough: the longest step, divided as finely as allowed.
      {StandardRates::fps24, 6, 1e12, {864'000, 172'800}},
      {StandardRates::fps24, 6, nan, {864'000, 172'800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate.description() << " at " << c.pixelsPerFrame);
    EXPECT_EQ(RulerScale::choose(c.rate, c.pixelsPerFrame, c.minMajorSpacing, 10, 8), c.expected);
  }
}

TEST(RulerTicks, LabelMajorTicksWithTimecode) {
  const TimelineLayout layout{6, 0, 10};  // frame f at x = 6 f + 10
  const auto ticks = layout.rulerTicks(StandardRates::fps24, 400, 90);
  ASSERT_EQ(ticks.size(), 22u);  // frames 0, 3, ... 63; frame 66 would lie at x 406
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ticks[i].frame, static_cast<std::int64_t>(3 * i));
    EXPECT_DOUBLE_EQ(ticks[i].x, 6.0 * static_cast<double>(ticks[i].frame) + 10);
    EXPECT_EQ(ticks[i].isMajor, ticks[i].frame % 24 == 0);
    EXPECT_EQ(ticks[i].label.has_value(), ticks[i].isMajor);
  }
  EXPECT_EQ(ticks[0].label, "00:00:00:00");
  EXPECT_EQ(ticks[8].label, "00:00:01:00");
  EXPECT_EQ(ticks[16].label, "00:00:02:00");

  // Two hours in, and a 29.97 fps sequence counted as 30.
  const auto later =
      TimelineLayout{6, 2 * 3600 * 24 * 6.0, 0}.rulerTicks(StandardRates::fps24, 100, 90);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.front().label, "02:00:00:00");
  const auto broadcast =
      TimelineLayout{6, 30 * 6.0, 0}.rulerTicks(StandardRates::fps29_97, 100, 90);
  ASSERT_FALSE(broadcast.empty());
  EXPECT_EQ(broadcast.front().label, "00:00:01:00");
}

TEST(RulerTicks, OnlyTicksWithinAPointOfTheViewAreMade) {
  // Frame 3 lands exactly one point left of the view, frame 0 further out.
  const TimelineLayout layout{6, 19, 0};
  const auto ticks = layout.rulerTicks(StandardRates::fps24, 100, 90);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front().frame, 3);
  EXPECT_DOUBLE_EQ(ticks.front().x, -1);
  for (const RulerTick& tick : ticks) {
    EXPECT_GE(tick.x, -1);
    EXPECT_LE(tick.x, 101);
  }
  // A width below 0 or not a number is a view of no width: only the tick at its edge.
  for (const double broken : {-100.0, nan, inf}) {
    SCOPED_TRACE(broken);
    const auto edge = layout.rulerTicks(StandardRates::fps24, broken, 90);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge.front().frame, 3);
  }
}

TEST(RulerTicks, NeverMoreThanTwentyThousandCandidates) {
  // At 6 points per frame and 24 fps the minor step is 3 frames, 18 points: 20,000 candidates
  // span 359,982 points.
  const TimelineLayout layout{6, 0, 0};
  EXPECT_EQ(layout.rulerTicks(StandardRates::fps24, 359'982, 90).size(), 20'000u);
  EXPECT_TRUE(layout.rulerTicks(StandardRates::fps24, 360'000, 90).empty());

  for (const double zoom : {0.005, 0.3, 6.0, 120.0}) {
    for (const double width : {0.0, 800.0, 1e5, 1e9}) {
      for (const double scroll : {0.0, 1e6, 1e300}) {
        SCOPED_TRACE(testing::Message() << zoom << ", " << width << ", " << scroll);
        const auto ticks =
            TimelineLayout{zoom, scroll, 10}.rulerTicks(StandardRates::fps30, width, 90);
        EXPECT_LE(ticks.size(), 20'000u);
        for (std::size_t i = 1; i < ticks.size(); ++i)
          EXPECT_LT(ticks[i - 1].frame, ticks[i].frame);
      }
    }
  }
}

}  // namespace ruler_test
}  // namespace quorvale
