/*
 * Reduces the stored peaks to a requested number of equal time slices, each taking the highest
 * peak it touches; slices beyond the stored peaks stay 0.
 */
#include "core/media/waveform.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"

namespace quorvale {

std::vector<float> Waveform::resampledPeaks(std::int64_t count, double from, double to) const {
  if (count <= 0) return {};
  count = std::min(count, maxResampledCount);
  std::vector<float> result(static_cast<std::size_t>(count), 0.0f);
  if (!(from < to) || peaks.empty()) return result;

  const double rate = peaksPerSecond;
  const double width = (to - from) / static_cast<double>(count);
  const auto peakCount = static_cast<std::int64_t>(peaks.size());
  for (std::int64_t i = 0; i < count; ++i) {
    const double start = (from + static_cast<double>(i) * width) * rate;
    const double end = (from + static_cast<double>(i + 1) * width) * rate;
    // A slice whose times are not numbers stays 0; infinite ends saturate and take the peaks
    // they reach.
    if (std::isnan(start) || std::isnan(end)) continue;
    // Rounds outwards, so neighbours may share a peak: at 64 peaks per second, 0.5 s to 0.505 s
    // spans 32 to 32.32 and reads peak 32.
    std::int64_t a = roundedToInt64(std::floor(start));
    std::int64_t b = std::max(roundedToInt64(std::ceil(end)), saturatingAdd(a, 1));
    // Clamped only after b is set, so a slice wholly before time 0 is skipped instead of reading
    // peak 0.
    if (a < 0) a = 0;
    b = std::min(b, peakCount);
    if (a >= b) continue;
    result[static_cast<std::size_t>(i)] =
        *std::max_element(peaks.begin() + static_cast<std::ptrdiff_t>(a),
                          peaks.begin() + static_cast<std::ptrdiff_t>(b));
  }
  return result;
}

}  // namespace quorvale
