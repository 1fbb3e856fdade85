/*
 * Turns a photo's longer side and the size it is drawn at into a decode size, where 0 means full
 * size; drawnDecodeSize hands photos without a recorded size and targets that are not finite to
 * decodeBucket.
 */
#include "core/render/decode_bucket.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale {

std::int64_t decodeBucket(std::int64_t longerSide, double target) {
  const double wanted =
      std::isfinite(target) ? std::max(std::ceil(target), 1.0) : 4611686018427387904.0;  // 2^62
  if (longerSide <= 0) {
    for (std::int64_t bucket : unrecordedSizeBuckets)
      if (static_cast<double>(bucket) >= wanted) return bucket;
    return 0;
  }
  // Halvings only shrink, so the last one still large enough is the answer.
  const double floor = std::max(wanted, static_cast<double>(minimumDecodeSize));
  std::int64_t bucket = 0;
  for (int k = 1; k <= 16; ++k) {
    // The low k bits are what the shift drops. Testing them rounds up without an addition that
    // could overflow near the int64 limit: 6000 at k = 5 gives 187 + 1 = 188.
    const std::int64_t rest = longerSide & ((std::int64_t{1} << k) - 1);
    const std::int64_t halving = (longerSide >> k) + (rest != 0 ? 1 : 0);  // rounded up
    if (static_cast<double>(halving) < floor) break;
    bucket = halving;
  }
  return bucket;
}

std::int64_t drawnDecodeSize(std::int64_t longerSide, double target) {
  if (longerSide <= 0 || !std::isfinite(target)) return decodeBucket(longerSide, target);
  const double wanted = std::max(std::ceil(target), static_cast<double>(minimumDecodeSize));
  return wanted >= static_cast<double>(longerSide) ? 0 : static_cast<std::int64_t>(wanted);
}

}  // namespace quorvale
