#pragma once

// A repeatable random number generator for shuffles that must come out the same every time
// (the self-check's): SplitMix64 over one 64-bit state. Any RandomSource takes it.

#include <cstdint>
#include <limits>

namespace quorvale::app {

struct SeededRandom {
  using result_type = std::uint64_t;

  std::uint64_t state = 0;

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

  constexpr result_type operator()() {
    state += 0x9E3779B97F4A7C15ULL;  // wraps
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  bool operator==(const SeededRandom&) const = default;
};

}  // namespace quorvale::app
