/*
 * Supplies a per-thread generator and reduces its 64-bit draws to a bound. The system source
 * points at thread-local state, so it must not outlive its thread.
 */
#include "core/timeline/random_source.hpp"

namespace quorvale {

RandomSource RandomSource::system() {
  thread_local std::mt19937_64 generator([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  return RandomSource(generator);
}

std::uint64_t RandomSource::below(std::uint64_t bound) {
  if (bound <= 1) return 0;
  // Multiply-and-shift with rejection of the few low products that would bias the result.
  __extension__ typedef unsigned __int128 Wide;
  Wide product = static_cast<Wide>(next()) * bound;
  auto lowPart = static_cast<std::uint64_t>(product);
  if (lowPart < bound) {
    // This is 2^64 mod bound, 4 for a bound of 6. It is below bound, so the outer test can skip
    // the division.
    const std::uint64_t threshold = (0 - bound) % bound;
    while (lowPart < threshold) {
      product = static_cast<Wide>(next()) * bound;
      lowPart = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

}  // namespace quorvale
