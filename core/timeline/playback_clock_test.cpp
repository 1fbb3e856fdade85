/*
 * Checks the playback clock as pure arithmetic: times are passed in as numbers, so nothing waits
 * on a real clock. Tables pair a clock and a time with the frame or the next tick expected,
 * covering pauses, both directions, looping and the ends of the timeline. Further tests push
 * values to the limits of doubles and 64-bit integers, where the conversion to a step count has to
 * saturate.
 */
#include "core/timeline/playback_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorvale {
namespace playback_clock_test {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64min = std::numeric_limits<std::int64_t>::min();

// Fills the members in their declared order. The values pass through the member types on the way,
// so a NaN rate is already 0 and a negative total already 0 in the clock returned.
PlaybackClock clock(std::int64_t anchorFrame, double anchorTime, double rate, FrameRate frameRate,
                    std::int64_t totalFrames, bool loops = false) {
  return {anchorFrame, anchorTime, rate, frameRate, totalFrames, loops};
}

// Steps are speed times elapsed seconds, rounded down. At double speed and 25 fps one second is 50
// steps, so 100 becomes 50 going backwards; 1001 seconds at 30000/1001 fps are exactly 30000
// frames. When looping, 103 steps over 100 frames land on 3, and one step back from 0 lands on 99.
// An empty timeline counts as ended even while paused, whereas an anchor off the timeline is just
// limited to it.
TEST(PlaybackClock, FrameAtTime) {
  const FrameRate fps25 = StandardRates::fps25;
  const FrameRate fps30 = StandardRates::fps30;
  const struct {
    const char* what;
    PlaybackClock clock;
    double time;
    PlaybackClock::Frame want;
  } cases[] = {
      {"no frames", clock(0, 0, 1, fps30, 0), 3.0, {0, true}},
      {"no frames, paused", clock(7, 0, 0, fps30, 0), 0.0, {0, true}},
      {"anchor beyond the end, paused", clock(500, 0, 0, fps30, 100), 10.0, {99, false}},
      {"anchor before the start, paused", clock(-5, 0, 0, fps30, 100), 10.0, {0, false}},
      {"at the anchor", clock(10, 5.0, 1, fps30, 1000), 5.0, {10, false}},
      {"one frame later", clock(10, 5.0, 1, fps30, 1000), 5.0 + 1.0 / 30.0, {11, false}},
      {"just before one frame later",
       clock(10, 5.0, 1, fps30, 1000),
       5.0 + 0.99 / 30.0,
       {10, false}},
      {"before the anchor", clock(10, 5.0, 1, fps30, 1000), 4.0, {10, false}},
      {"backwards at double speed", clock(100, 2.0, -2, fps25, 1000), 3.0, {50, false}},
      {"broadcast rate", clock(0, 0, 1, StandardRates::fps29_97, 100000), 1001.0, {30000, false}},
      {"forward past the end", clock(95, 0, 1, fps30, 100), 1.0, {99, true}},
      {"backward past the start", clock(5, 0, -1, fps30, 100), 1.0, {0, true}},
      {"looping past the end", clock(0, 0, 1, fps30, 100, true), 103.0 / 30.0, {3, false}},
      {"looping backwards past the start",
       clock(0, 0, -1, fps30, 100, true),
       1.0 / 30.0,
       {99, false}},
      {"looping backwards, two frames", clock(0, 0, -1, fps30, 100, true), 2.0 / 30.0, {98, false}},
      {"looping many times round", clock(0, 0, 1, fps30, 7, true), 100.0, {3000 % 7, false}},
      {"infinite time", clock(500, 0, 1, fps30, 100), inf, {99, false}},
      {"NaN time", clock(-3, 0, 1, fps30, 100), nan, {0, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.clock.frame(c.time), c.want);
  }
}

TEST(PlaybackClock, LoopingBackwardsWalksDownFromTheLastFrame) {
  const PlaybackClock c = clock(2, 0, -1, StandardRates::fps30, 10, true);
  std::vector<std::int64_t> frames;
  // Each time falls on a frame boundary, where step / 30.0 may round to slightly less than the
  // true value; without the clock's slack a frame could show twice.
  for (int step = 0; step <= 6; ++step) frames.push_back(c.frame(step / 30.0).frame);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 1, 0, 9, 8, 7, 6}));
}

TEST(PlaybackClock, NonFiniteInputsAreStoredSafely) {
  PlaybackClock c = clock(10, nan, nan, StandardRates::fps30, -4);
  EXPECT_EQ(c.rate, 0.0);
  EXPECT_EQ(c.anchorTime, 0.0);
  EXPECT_EQ(c.totalFrames, 0);
  // NaN is not equal to itself, so this comparison could not hold if one had been stored.
  EXPECT_EQ(c, clock(10, 0, 0, StandardRates::fps30, 0));
  // Assignments keep the same rules.
  c.rate = inf;
  c.totalFrames = i64min;
  EXPECT_EQ(c.rate, 0.0);
  EXPECT_EQ(c.totalFrames, 0);
}

// None of these may overflow (the tests also run under the undefined-behaviour sanitizer); far
// beyond the timeline the answer only has to be an end or a frame on it.
TEST(PlaybackClock, ExtremeValuesStayOnTheTimeline) {
  // With both rate and time at 1e300 the product is infinite and the step count saturates. The
  // elapsed time from -1e308 to 1e308 overflows to infinity as well. In the exact case the anchor
  // is limited to i64max - 1, and 120 steps back from there give i64max - 121.
  const FrameRate fps120(120, 1);
  const struct {
    const char* what;
    PlaybackClock clock;
    double time;
    PlaybackClock::Frame want;
  } cases[] = {
      {"huge rate forwards", clock(0, 0, 1e300, fps120, 100), 1e300, {99, true}},
      {"huge rate backwards", clock(50, 0, -1e300, fps120, 100), 1e300, {0, true}},
      {"time far from the anchor", clock(0, -1e308, 8, fps120, 100), 1e308, {99, true}},
      {"longest timeline, anchor at its end",
       clock(i64max, 0, 8, fps120, i64max),
       1e30,
       {i64max - 1, true}},
      {"longest timeline, backwards from its end",
       clock(i64max, 0, -1, fps120, i64max),
       1.0,
       {i64max - 121, false}},
      {"smallest rate", clock(3, 0, 5e-324, fps120, 100), 1e300, {3, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.clock.frame(c.time), c.want);
  }

  // Looping saturates the step count but still lands on the timeline.
  for (const double rate : {1e300, -1e300, 8.0, -8.0}) {
    for (const std::int64_t n : {std::int64_t{1}, std::int64_t{7}, i64max}) {
      for (const std::int64_t anchor : {i64min, std::int64_t{0}, i64max}) {
        // The lowest anchor is limited to frame 0 and the highest to n - 1 before the steps are
        // added; with n = 1 only frame 0 can come out.
        const auto f = clock(anchor, 0, rate, fps120, n, true).frame(1e300);
        EXPECT_FALSE(f.ended);
        EXPECT_GE(f.frame, 0);
        EXPECT_LT(f.frame, n);
      }
    }
  }
}

// At double speed and 25 fps a frame lasts 0.02 s, so 1.03 is 1.5 frames past the anchor at 1 and
// the next boundary is 1.04. With rate 1e308 the frame length becomes 0 and the boundary NaN, so
// the answer is the next double after the time. With rate 5e-324 the frame length overflows to
// infinity.
TEST(PlaybackClock, NextTickTime) {
  const FrameRate fps30 = StandardRates::fps30;
  const struct {
    const char* what;
    PlaybackClock clock;
    double time;
    double want;
  } cases[] = {
      {"paused", clock(0, 0, 0, fps30, 100), 0.01, inf},
      {"first boundary", clock(0, 0, 1, fps30, 100), 0.01, 1.0 / 30.0},
      {"on a boundary, the next one", clock(0, 0, 1, fps30, 100), 1.0 / 30.0, 2.0 / 30.0},
      {"before the anchor", clock(0, 10, 1, fps30, 100), 3.0, 10.0 + 1.0 / 30.0},
      {"NaN time counts as the anchor", clock(0, 10, 1, fps30, 100), nan, 10.0 + 1.0 / 30.0},
      {"backwards at double speed", clock(0, 1, -2, StandardRates::fps25, 100), 1.03, 1.04},
      {"infinite time", clock(0, 0, 1, fps30, 100), inf, inf},
      {"frames too short to tell apart", clock(0, 0, 1e308, fps30, 100), 1.0,
       std::nextafter(1.0, inf)},
      {"frames too long to reach", clock(0, 0, 5e-324, fps30, 100), 1.0, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(c.clock.nextTickTime(c.time), c.want);
  }
  // Far from the anchor a frame is below the resolution of doubles: the answer still moves on.
  const PlaybackClock far = clock(0, 0, 8, StandardRates::fps60, 100);
  // Doubles near 1e17 are 16 apart, while a frame here lasts 1/480 s, so adding one would leave
  // the time unchanged.
  EXPECT_GT(far.nextTickTime(1e17), 1e17);
}

TEST(PlaybackClock, EqualClocksHashAlike) {
  const PlaybackClock a = clock(3, 1.5, 2, StandardRates::fps24, 40, true);
  PlaybackClock b = a;
  EXPECT_EQ(std::hash<PlaybackClock>{}(a), std::hash<PlaybackClock>{}(b));
  b.loops = false;
  // The hashes are not compared here, because unequal clocks are allowed to share one.
  EXPECT_NE(a, b);
}

}  // namespace playback_clock_test
}  // namespace quorvale
