#include "core/export/gif_plan.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/timeline/frame_recipe.hpp"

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

// The frames drawn anew, counted as the exporter decides each frame in turn.
std::int64_t drawnOneByOne(const GIFPlan& plan, const Project& project) {
  const TimelineIndex index(project.clips);
  std::int64_t drawn = 0;
  std::optional<std::int64_t> previous;
  for (std::int64_t i = 0; i < plan.frameCount(); ++i) {
    const auto key =
        FrameRecipe::make(plan.sourceFrame(i), index, project.sequence, project.overlay).staticKey;
    if (!FrameRecipe::repeats(key, previous)) ++drawn;
    previous = key;
  }
  return drawn;
}

// Counting a run of alike frames at a time comes to what the exporter draws frame by frame:
// still clips, one-frame clips, moving clips, cross-fades, fades and a burn-in that counts
// frames.
TEST(GIFPlan, DrawnFramesAreTheFramesThatDontRepeatTheOneBefore) {
  const auto project = [](std::vector<std::int64_t> lengths, auto&& change) {
    Project p;
    std::vector<Clip> clips;
    for (const std::int64_t length : lengths) clips.push_back(Clip{.durationFrames = length});
    change(p, clips);
    p.clips.assign(std::move(clips));
    return p;
  };
  const auto none = [](Project&, std::vector<Clip>&) {};
  struct Case {
    const char* what;
    Project project;
    double maximum;
    std::int64_t drawn;
  };
  const Case cases[] = {
      {"still clips", project({30, 30, 30}, none), 15, 3},
      {"one-frame clips, every other shown", project(std::vector<std::int64_t>(20, 1), none), 15,
       10},
      {"a moving clip between still ones",
       project({30, 30, 30},
               [](Project&, std::vector<Clip>& c) {
                 c[1].motion = Motion{.preset = MotionPreset::zoomIn, .amount = 0.5};
               }),
       15, 16},
      {"a cross-fade of 10 frames",
       project({30, 30},
               [](Project&, std::vector<Clip>& c) {
                 c[0].transitionOut = Transition{.durationFrames = 10};
               }),
       15, 7},
      {"fades in and out",
       project({60},
               [](Project& p, std::vector<Clip>&) {
                 p.sequence.fadeInFrames = 9;
                 p.sequence.fadeOutFrames = 12;
               }),
       15, 12},
      {"a burn-in of the frame number",
       project({30, 30},
               [](Project& p, std::vector<Clip>&) {
                 p.overlay.burnIn = BurnIn{.templateText = "{frame}"};
               }),
       15, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GIFPlan plan = GIFPlan::forProject(c.project, GIFOptions{.maxFrameRate = c.maximum});
    EXPECT_EQ(
        plan.drawnFrameCount(TimelineIndex(c.project.clips), c.project.sequence, c.project.overlay),
        drawnOneByOne(plan, c.project));
    EXPECT_EQ(
        plan.drawnFrameCount(TimelineIndex(c.project.clips), c.project.sequence, c.project.overlay),
        c.drawn);
  }

  // Still clips of absurd length: a run at a time, not a frame at a time. (The last clip
  // starts past the 64-bit limit, so it never shows.)
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  const Project huge = project({max / 2, max / 2, 5}, none);
  const GIFPlan plan = GIFPlan::forProject(huge, GIFOptions{.maxFrameRate = 1});
  EXPECT_EQ(plan.drawnFrameCount(TimelineIndex(huge.clips), huge.sequence, huge.overlay), 2);
}

}  // namespace
}  // namespace quorvale
