#pragma once

#include <string>

namespace quorvale {

// The J/K/L speed rules of the transport: each press of play-forward or play-reverse doubles
// the speed in its direction, up to eight times normal. Stopping (K) is simply rate 0.
struct Shuttle {
  Shuttle() = delete;

  static constexpr double maxRate = 8.0;

  // L: from a stop or from playing backwards, normal speed forwards; else twice as fast.
  static double nextForward(double rate);
  // J: from a stop or from playing forwards, normal speed backwards; else twice as fast.
  static double nextReverse(double rate);
  // "2×", "0.5×", "−4×" (U+2212 and U+00D7). A non-finite rate reads as "0×".
  static std::string label(double rate);
};

}  // namespace quorvale
