#pragma once

#include <cstdint>

#include "core/base/clamping.hpp"

namespace quorvale {

// One side of the canvas in pixels: even (video encoders need even sides) and within
// 16...8192, however it is made or assigned.
struct CanvasSideRule {
  static constexpr std::int64_t minimum = 16;
  static constexpr std::int64_t maximum = 8192;
  static constexpr std::int64_t initial = minimum;

  // The side rule: 16 and below give 16, 8191 and above give 8192, any other odd side is
  // raised to the next even one. Idempotent; no arithmetic near the integer limits.
  static constexpr std::int64_t clamp(std::int64_t side) {
    if (side <= minimum) return minimum;
    if (side >= maximum - 1) return maximum;
    return side % 2 == 0 ? side : side + 1;
  }
  static constexpr std::int64_t apply(std::int64_t side) { return clamp(side); }
};

using CanvasSide = Guarded<std::int64_t, CanvasSideRule>;

}  // namespace quorvale
