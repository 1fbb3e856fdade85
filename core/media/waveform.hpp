#pragma once

// The loudness outline of a soundtrack: one peak level per fixed slice of time. Peak k covers
// k ÷ peaksPerSecond up to (k + 1) ÷ peaksPerSecond seconds; the last one may cover less.

#include <cstdint>
#include <limits>
#include <vector>

#include "core/base/clamping.hpp"

namespace quorvale {

struct Waveform {
  // The most values resampledPeaks hands out at once, far more than a lane can draw; it keeps
  // a wild count from asking for gigabytes.
  static constexpr std::int64_t maxResampledCount = std::int64_t{1} << 20;

  ClampedDouble<1.0, std::numeric_limits<double>::max()> peaksPerSecond = 1.0;
  // Levels in 0...1 (1 = full scale), in time order.
  std::vector<float> peaks;
  // The file's duration as its container reports it.
  Finite durationSeconds = 0.0;

  // The loudest peak in each of `count` equal slices of the time range from…to (seconds; the
  // range may reach before 0 or past the end). Slices outside the audio, an empty or reversed
  // range and a waveform without peaks give 0; a count of 0 or less gives no values.
  std::vector<float> resampledPeaks(std::int64_t count, double from, double to) const;

  bool operator==(const Waveform&) const = default;
};

}  // namespace quorvale
