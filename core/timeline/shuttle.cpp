/*
 * Steps a signed playback rate, whose sign is the direction and whose zero is a stop, and formats
 * it for display.
 */
#include "core/timeline/shuttle.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quorvale {

double Shuttle::nextForward(double rate) {
  if (!(rate > 0)) return 1.0;  // also a NaN
  return std::min(rate * 2.0, maxRate);
}

double Shuttle::nextReverse(double rate) {
  if (!(rate < 0)) return -1.0;
  return std::max(rate * 2.0, -maxRate);
}

std::string Shuttle::label(double rate) {
  const double r = std::isfinite(rate) ? rate : 0.0;
  const double magnitude = std::abs(r);
  // Negative zero is not below zero, and abs has cleared its sign, so it prints without a minus.
  std::string text = r < 0 ? "\u2212" : "";
  text += magnitude == std::floor(magnitude) ? fmt::format("{:.0f}", magnitude)
                                             : fmt::format("{:.1f}", magnitude);
  text += "\u00D7";
  return text;
}

}  // namespace quorvale
