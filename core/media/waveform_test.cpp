/*
 * Checks Waveform::resampledPeaks against a small waveform whose levels are known, and the limits
 * on its count and rate. The expected values come from loudest(), which takes the maximum over
 * whole peak indices, so each case states which peaks a slice should touch.
 */
#include "core/media/waveform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvale {
namespace {

// 10 peaks per second, 20 peaks (2 s), levels in a scrambled order so that "the largest" is
// never simply the first or the last of a range.
Waveform twentyPeaks() {
  Waveform waveform;
  waveform.peaksPerSecond = 10;
  // 7 and 20 share no factor, so each level from 1/20 to 20/20 occurs once: peaks 0 to 4 are 1, 8,
  // 15, 2 and 9 twentieths, the loudest in the middle.
  for (int k = 0; k < 20; ++k) waveform.peaks.push_back(static_cast<float>((k * 7) % 20 + 1) / 20);
  waveform.durationSeconds = 2;
  return waveform;
}

// `last` is included, hence the + 1 for the end iterator.
float loudest(const Waveform& waveform, int first, int last) {
  return *std::max_element(waveform.peaks.begin() + first, waveform.peaks.begin() + last + 1);
}

TEST(Waveform, ResamplesTheLoudestPeakOfEachSlice) {
  const Waveform w = twentyPeaks();
  const double inf = std::numeric_limits<double>::infinity();
  // A peak counts in each slice that overlaps it: 0.05 to 0.25 in two splits at 0.15, inside peak
  // 1, which therefore belongs to both. Ranges with a NaN or infinite end still give `count`
  // zeros.
  const struct {
    const char* name;
    std::int64_t count;
    double from, to;
    std::vector<float> want;
  } cases[] = {
      {"whole range in four",
       4,
       0,
       2,
       {loudest(w, 0, 4), loudest(w, 5, 9), loudest(w, 10, 14), loudest(w, 15, 19)}},
      {"half before the audio", 2, -1, 1, {0, loudest(w, 0, 9)}},
      {"straddling the start", 1, -0.5, 0.5, {loudest(w, 0, 4)}},
      {"straddling the end", 2, 1.5, 2.5, {loudest(w, 15, 19), 0}},
      {"wholly after the end", 3, 2, 5, {0, 0, 0}},
      {"wholly before the start", 2, -3, -0.1, {0, 0}},
      {"slice edges inside peaks", 2, 0.05, 0.25, {loudest(w, 0, 1), loudest(w, 1, 2)}},
      {"narrow slices repeat a peak",
       3,
       0.5,
       0.55,
       {loudest(w, 5, 5), loudest(w, 5, 5), loudest(w, 5, 5)}},
      {"empty range", 3, 1, 1, {0, 0, 0}},
      {"reversed range", 2, 1, 0, {0, 0}},
      {"no count", 0, 0, 2, {}},
      {"negative count", -4, 0, 2, {}},
      {"from not a number", 2, NAN, 2, {0, 0}},
      {"to not a number", 2, 0, NAN, {0, 0}},
      {"endless range", 2, 0, inf, {0, 0}},
      {"range from minus infinity", 2, -inf, 1, {0, 0}},
      {"range beyond every integer", 2, 1e300, 2e300, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(w.resampledPeaks(c.count, c.from, c.to), c.want);
  }
}

TEST(Waveform, WithoutPeaksEverySliceIsSilent) {
  Waveform empty;
  empty.peaksPerSecond = 100;
  EXPECT_EQ(empty.resampledPeaks(3, 0, 1), (std::vector<float>{0, 0, 0}));
}

TEST(Waveform, AHugeCountIsCappedAndAHugeRateStaysSafe) {
  Waveform w = twentyPeaks();
  EXPECT_EQ(w.resampledPeaks(std::numeric_limits<std::int64_t>::max(), 0, 2).size(),
            static_cast<std::size_t>(Waveform::maxResampledCount));

  // Rates are at least 1 and finite, whatever is assigned.
  for (const double rate : {0.0, -3.0, std::nan("")}) {
    w.peaksPerSecond = rate;
    EXPECT_EQ(w.peaksPerSecond, 1.0);
  }
  w.peaksPerSecond = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isfinite(w.peaksPerSecond.value()));
  // At the largest finite rate all 20 peaks lie in a tiny span just after 0. The four slices are
  // half a second each, so only the third, 0 to 0.5, meets them.
  const auto slices = w.resampledPeaks(4, -1, 1);
  EXPECT_EQ(slices, (std::vector<float>{0, 0, loudest(w, 0, 19), 0}));
}

}  // namespace
}  // namespace quorvale
