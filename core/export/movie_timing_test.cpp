/*
 * Checks the movie timing functions against values worked out by hand: time bases with their
 * ticks, key frame spacing, bit rates, and lengths in movie and audio time. Each test calls the
 * functions directly with literal rates, so they share no state and can run in any order.
 */
#include "core/export/movie_timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

TEST(MovieTiming, TimeBaseIsAMultipleOfTheRateNearSixHundred) {
  struct Case {
    FrameRate rate;
    std::int32_t timeScale;
    std::int64_t ticks;
  };
  // Three kinds of rate: those that divide 600, 7 fps, which doesn't (85 × 7 = 595), and
  // numerators above 600, which become the scale themselves and leave the denominator as the ticks
  // of one frame.
  const Case cases[] = {
      {FrameRate(30, 1), 600, 20},
      {FrameRate(24, 1), 600, 25},
      {FrameRate(25, 1), 600, 24},
      {FrameRate(60, 1), 600, 10},
      {FrameRate(7, 1), 595, 85},
      {FrameRate(30000, 1001), 30000, 1001},
      {FrameRate(24000, 1001), 24000, 1001},
      {FrameRate(1000, 9), 1000, 9},
      {FrameRate(120, 1), 600, 5},
      {FrameRate(1, 1), 600, 600},
  };
  for (const Case& c : cases) {
    const auto scale = MovieTiming::timeScale(c.rate);
    ASSERT_TRUE(scale.has_value()) << c.rate.description();
    EXPECT_EQ(*scale, c.timeScale) << c.rate.description();
    // Takes the scale just computed, as the ticks come out whole for the rate's own scale: 7 fps
    // gives 595 / 7 = 85.
    EXPECT_EQ(MovieTiming::ticksPerFrame(c.rate, *scale), c.ticks) << c.rate.description();
  }
}

TEST(MovieTiming, KeyFramesAreAtMostTwoSecondsApart) {
  EXPECT_EQ(MovieTiming::keyframeInterval(FrameRate(30, 1)), 60);
  // Two seconds hold 59.94 frames here; rounding up would put key frames more than two seconds
  // apart.
  EXPECT_EQ(MovieTiming::keyframeInterval(FrameRate(30000, 1001)), 59);
  EXPECT_EQ(MovieTiming::keyframeInterval(FrameRate(1, 1)), 2);
  EXPECT_EQ(MovieTiming::keyframeInterval(FrameRate(120, 1)), 240);
}

TEST(MovieTiming, BitRatesFollowQualityAndCodecAndRejectWhatNoEncoderTakes) {
  const FrameRate fps30(30, 1);
  // 62,208,000 pixels a second at 0.2 bits each, 12,441,600 bits, written in integers to keep the
  // expected value exact.
  EXPECT_EQ(MovieTiming::averageBitRate(VideoCodec::h264, ExportQuality::high(), 1920, 1080, fps30),
            1920 * 1080 * 30 * 2 / 10);
  // The same pixels at 0.06 bits each.
  EXPECT_EQ(
      MovieTiming::averageBitRate(VideoCodec::hevc, ExportQuality::medium(), 1920, 1080, fps30),
      std::int64_t{3'732'480});
  // A custom rate is in megabits and doesn't depend on the picture: even 64 × 36 gets the full
  // 12.5.
  EXPECT_EQ(
      MovieTiming::averageBitRate(VideoCodec::h264, ExportQuality::custom(12.5), 64, 36, fps30),
      std::int64_t{12'500'000});
  // 2 × 2 at one frame a second asks for a fifth of a bit: the encoder still gets a rate.
  EXPECT_EQ(
      MovieTiming::averageBitRate(VideoCodec::h264, ExportQuality::low(), 2, 2, FrameRate(1, 1)),
      std::int64_t{1});
  // Only code can make these custom rates; the file's range is 0.1...2000.
  for (const double megabits : {-5.0, 0.0, 1e9, std::numeric_limits<double>::max()}) {
    // The first two fail the test for a rate above 0; 1e9 megabits is 1e15 bits, past the limit of
    // 1e11.
    EXPECT_FALSE(MovieTiming::averageBitRate(VideoCodec::h264, ExportQuality::custom(megabits), 64,
                                             36, fps30)
                     .has_value())
        << megabits;
  }
}

TEST(MovieTiming, LengthsInMovieAndAudioTime) {
  // 300 × 1001 ticks of 1/30000 second, a little over ten seconds.
  EXPECT_EQ(MovieTiming::movieLength(FrameRate(30000, 1001), 300), (MediaTime{300'300, 30000}));
  EXPECT_EQ(MovieTiming::audioFramesFor(FrameRate(30, 1), 30, 48000), 48000);
  // One frame lasts 1601.6 audio frames, and the fraction is dropped.
  EXPECT_EQ(MovieTiming::audioFramesFor(FrameRate(30000, 1001), 1, 48000), 1601);
  // Saturates instead of overflowing.
  EXPECT_EQ(
      MovieTiming::movieLength(FrameRate(1, 1), std::numeric_limits<std::int64_t>::max()).value,
      std::numeric_limits<std::int64_t>::max());
  // The true quotient is 48,000 times the largest 64-bit value, so it is pinned there.
  EXPECT_EQ(
      MovieTiming::audioFramesFor(FrameRate(1, 1), std::numeric_limits<std::int64_t>::max(), 48000),
      std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace quorvale
