#include "core/export/gif_plan.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quorvale {
namespace {

std::vector<std::int64_t> sourceFrames(const GIFPlan& plan) {
  std::vector<std::int64_t> frames;
  for (std::int64_t i = 0; i < plan.frameCount(); ++i) frames.push_back(plan.sourceFrame(i));
  return frames;
}

TEST(GIFPlan, DelayFromTheSequenceRateAndTheAllowedMaximum) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    FrameRate rate;
    double maximum;
    std::int64_t delay;
  };
  const Case cases[] = {
      {StandardRates::fps30, 15.0, 7},  // 100/15 rounds up
      {StandardRates::fps60, 50.0, 2},  {StandardRates::fps25, 10.0, 10},
      {StandardRates::fps25, 25.0, 4},   // an exact quotient does not rise to 5
      {StandardRates::fps12, 15.0, 9},   // limited to the sequence rate, then rounded up
      {StandardRates::fps30, 0.0, 100},  // below 1 counts as 1
      {StandardRates::fps30, nan, 100}, {StandardRates::fps60, 60.0, 2},  // above 50 counts as 50
      {FrameRate(120, 1), 50.0, 2},     {StandardRates::fps29_97, 15.0, 7},
      {FrameRate(1, 1), 50.0, 100},
  };
  for (const Case& c : cases) {
    const GIFPlan plan = GIFPlan::make(100, c.rate, c.maximum);
    EXPECT_EQ(plan.delayCentiseconds(), c.delay) << c.rate.description() << " max " << c.maximum;
    EXPECT_DOUBLE_EQ(plan.effectiveFrameRate(), 100.0 / static_cast<double>(c.delay));
  }
}

TEST(GIFPlan, PicksSequenceFramesAtTheGIFRate) {
  const GIFPlan plan = GIFPlan::make(300, StandardRates::fps30, 15.0);
  EXPECT_EQ(plan.frameCount(), 143);
  // Every 0.07 s of a 30 fps timeline: mostly every second frame, now and then a third.
  const auto frames = sourceFrames(plan);
  EXPECT_EQ(std::vector<std::int64_t>(frames.begin(), frames.begin() + 12),
            (std::vector<std::int64_t>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 21, 23}));
  EXPECT_EQ(frames.back(), 298);
  EXPECT_DOUBLE_EQ(plan.durationSeconds(), 10.01);

  const GIFPlan shortPlan = GIFPlan::make(10, StandardRates::fps30, 15.0);
  EXPECT_EQ(sourceFrames(shortPlan), (std::vector<std::int64_t>{0, 2, 4, 6, 8}));
  EXPECT_DOUBLE_EQ(shortPlan.durationSeconds(), 0.35);

  // 12 fps shown at 100/9 fps skips a frame now and then, and never shows one past the end.
  EXPECT_EQ(sourceFrames(GIFPlan::make(24, StandardRates::fps12, 15.0)),
            (std::vector<std::int64_t>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                       12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
  // At a broadcast rate the frames still follow the clock: frame i at i × 0.07 s.
  const GIFPlan ntsc = GIFPlan::make(300, StandardRates::fps29_97, 15.0);
  EXPECT_EQ(ntsc.frameCount(), 143);
  EXPECT_EQ(ntsc.sourceFrame(100), 209);  // 7 s × 29.97 = 209.79
  EXPECT_EQ(ntsc.sourceFrame(142), 297);
}

TEST(GIFPlan, EmptyAndOutOfRangeIndexes) {
  for (std::int64_t frames : {std::int64_t{0}, std::int64_t{-5}}) {
    const GIFPlan empty = GIFPlan::make(frames, StandardRates::fps30, 15.0);
    EXPECT_EQ(empty.frameCount(), 0);
    EXPECT_EQ(empty.sourceFrame(0), 0);
    EXPECT_EQ(empty.durationSeconds(), 0.0);
  }
  const GIFPlan plan = GIFPlan::make(10, StandardRates::fps30, 15.0);
  EXPECT_EQ(plan.sourceFrame(-1), 0);
  EXPECT_EQ(plan.sourceFrame(5), 8);
  EXPECT_EQ(plan.sourceFrame(std::numeric_limits<std::int64_t>::max()), 8);
  // One sequence frame makes one GIF frame, whatever the delay.
  EXPECT_EQ(GIFPlan::make(1, StandardRates::fps60, 1.0).frameCount(), 1);
}

TEST(GIFPlan, AbsurdLengthsNeitherOverflowNorListFrames) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  const GIFPlan plan = GIFPlan::make(max, StandardRates::fps30, 15.0);
  EXPECT_EQ(plan.frameCount(), 4392081922311798004);  // ⌈max × 100 ÷ 210⌉
  EXPECT_EQ(plan.sourceFrame(plan.frameCount() - 1), max - 1);
  EXPECT_EQ(plan.sourceFrame(1), 2);
  EXPECT_GT(plan.durationSeconds(), 3e17);
}

}  // namespace
}  // namespace quorvale
