#include "core/media/peak_accumulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvale {
namespace {

std::vector<float> peaksOf(double framesPerPeak, int channels, const std::vector<float>& samples) {
  PeakAccumulator accumulator(framesPerPeak, channels);
  accumulator.add(samples);
  return std::move(accumulator).finish();
}

TEST(PeakAccumulator, EachPeakIsTheLoudestSampleOfAnyChannelInItsSlice) {
  // 1 s of 48 kHz stereo at 100 peaks per second: slices of 480 frames. In slice k the loudest
  // sample is -(k + 1) / 128 on the right channel, at a different frame of each slice; the left
  // channel stays quieter.
  std::vector<float> samples(48000 * 2, 0.0f);
  std::vector<float> want;
  for (int k = 0; k < 100; ++k) {
    const int loudFrame = k * 480 + (k * 37) % 480;
    samples[static_cast<std::size_t>(2 * loudFrame + 1)] = -static_cast<float>(k + 1) / 128;
    samples[static_cast<std::size_t>(2 * (k * 480 + 5))] = static_cast<float>(k) / 256;
    want.push_back(static_cast<float>(k + 1) / 128);
  }
  EXPECT_EQ(peaksOf(480, 2, samples), want);
}

TEST(PeakAccumulator, FractionalSlicesCarryTheirRemainderSoPeaksDoNotDrift) {
  // 44,100 frames per second at 64 peaks per second: 689.0625 frames per peak, so slices
  // hold 689 or 690 frames and peak k ends with frame ⌈(k + 1) × 689.0625⌉. On a rising ramp
  // each peak is the level of its slice's last frame, which shows where every slice ends.
  const double framesPerPeak = 44100.0 / 64;
  const std::size_t total = 2 * 44100;
  const auto level = [&](double frame) {
    return static_cast<float>(frame / static_cast<double>(total));
  };
  std::vector<float> ramp;
  for (std::size_t n = 1; n <= total; ++n) ramp.push_back(level(static_cast<double>(n)));

  const std::vector<float> peaks = peaksOf(framesPerPeak, 1, ramp);
  ASSERT_EQ(peaks.size(), 128u);  // two seconds exactly: no extra peak from accumulated error
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(peaks[k], level(std::ceil(static_cast<double>(k + 1) * framesPerPeak)));
  }
}

TEST(PeakAccumulator, LeftOverFramesMakeOneShorterPeak) {
  const struct {
    std::size_t frames;
    std::size_t peaks;
  } cases[] = {{0, 0}, {1, 1}, {479, 1}, {480, 1}, {481, 2}, {960, 2}, {1000, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(peaksOf(480, 2, std::vector<float>(2 * c.frames, 0.25f)).size(), c.peaks);
  }
  // The last, short peak holds its own frames' level.
  std::vector<float> samples(2 * 1000, 0.25f);
  samples[2 * 990] = 0.75f;
  EXPECT_EQ(peaksOf(480, 2, samples), (std::vector<float>{0.25f, 0.25f, 0.75f}));
}

TEST(PeakAccumulator, LevelsAreClippedToFullScaleAndNaNIsIgnored) {
  const struct {
    float sample;
    float peak;
  } cases[] = {{1.5f, 1.0f}, {-2.0f, 1.0f}, {INFINITY, 1.0f},
               {1.0f, 1.0f}, {-0.5f, 0.5f}, {NAN, 0.125f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(peaksOf(4, 1, {0.125f, c.sample, 0.0f, 0.0f}), std::vector<float>{c.peak});
  }
}

TEST(PeakAccumulator, FramesSplitAcrossCallsCountAsWholeFrames) {
  std::vector<float> samples;
  for (int i = 0; i < 3 * 1000; ++i) samples.push_back(static_cast<float>(i % 97) / 100);
  const std::vector<float> whole = peaksOf(100, 3, samples);

  PeakAccumulator pieces(100, 3);
  const std::span<const float> all(samples);
  for (std::size_t at = 0; at < all.size(); at += 7)
    pieces.add(all.subspan(at, std::min<std::size_t>(7, all.size() - at)));
  EXPECT_EQ(std::move(pieces).finish(), whole);
  EXPECT_EQ(whole.size(), 10u);
}

TEST(PeakAccumulator, AnUnknownSliceLengthNeverMakesAPeakPerSample) {
  // Without a known rate the slice length would be 0; it counts as one frame instead.
  for (const double framesPerPeak : {0.0, -5.0, std::nan("")}) {
    SCOPED_TRACE(framesPerPeak);
    EXPECT_EQ(peaksOf(framesPerPeak, 2, std::vector<float>(2 * 10, 0.5f)).size(), 10u);
  }
}

}  // namespace
}  // namespace quorvale
