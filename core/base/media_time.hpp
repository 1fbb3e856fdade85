#pragma once

#include <cstdint>

namespace quorvale {

// A rational time as media encoders take it: value ÷ timescale seconds. The timescale fits
// 32 bits, as movie containers require.
struct MediaTime {
  std::int64_t value = 0;
  std::int32_t timescale = 1;

  double seconds() const { return static_cast<double>(value) / static_cast<double>(timescale); }
  bool operator==(const MediaTime&) const = default;
};

}  // namespace quorvale
