#pragma once

// A caller's random number generator, borrowed for the length of one operation.
//
// Operations that make random choices (shuffling, random motion) take a RandomSource so that a
// caller can pass a seeded generator and get the same result again, or the system source when
// repeatability does not matter. Any standard uniform random bit generator converts to one;
// the source keeps a reference to it, so the generator must outlive the call, and every draw
// advances the caller's generator.

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>

namespace quorvale {

class RandomSource {
 public:
  template <std::uniform_random_bit_generator G>
  requires(!std::same_as<std::remove_cvref_t<G>, RandomSource>)
      RandomSource(G& generator)  // NOLINT: converting from any generator is the point
      : generator_(&generator), draw_(&draw64<G>) {}

  // A fresh generator for this thread, seeded from the system's entropy.
  static RandomSource system();

  // 64 uniformly distributed bits.
  std::uint64_t next() { return draw_(generator_); }
  // A uniform draw from 0 ..< bound without bias; 0 when the bound is 0 or 1.
  std::uint64_t below(std::uint64_t bound);

 private:
  // Draws from generators of any range are assembled into 64 bits from the largest
  // power-of-two part of their range (draws above it are rejected), so every bit is uniform.
  template <class G>
  static std::uint64_t draw64(void* state) {
    G& generator = *static_cast<G*>(state);
    constexpr auto low = static_cast<std::uint64_t>(G::min());
    constexpr std::uint64_t span = static_cast<std::uint64_t>(G::max()) - low;
    if constexpr (span == std::numeric_limits<std::uint64_t>::max()) {
      return static_cast<std::uint64_t>(generator()) - low;
    } else {
      constexpr int bits = std::bit_width(span + 1) - 1;
      constexpr std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
      std::uint64_t out = 0;
      for (int filled = 0; filled < 64; filled += bits) {
        std::uint64_t part = 0;
        do {
          part = static_cast<std::uint64_t>(generator()) - low;
        } while (part > mask);
        out = (out << bits) | part;
      }
      return out;
    }
  }

  void* generator_;
  std::uint64_t (*draw_)(void*);
};

}  // namespace quorvale
