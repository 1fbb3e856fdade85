#pragma once

// The decode size asked of a photo: a few fixed sizes per photo, so that nearby targets share
// one decoded image in the cache.

#include <array>
#include <cstdint>

namespace quorvale {

// No photo is decoded smaller than this, unless the photo itself is smaller.
inline constexpr std::int64_t minimumDecodeSize = 128;

// The buckets offered to a photo whose pixel size is not recorded.
inline constexpr std::array<std::int64_t, 6> unrecordedSizeBuckets{256,  512,  1024,
                                                                   2048, 4096, 8192};

// The bucket (0: full size) for a photo whose longer side is `longerSide` pixels (0 or less:
// not recorded) drawn at `target` pixels. A recorded photo gets the smallest of its successive
// halvings (rounded up, at most 16) that stays at least 128 and at least the target, or full
// size when already the first halving falls short; an unrecorded one the first of 256...8192
// that reaches the target, else full size. The target is raised to a whole number of at least
// 1; one that is not finite asks for the largest size.
std::int64_t decodeBucket(std::int64_t longerSide, double target);

// The decode size for a job that draws each photo at one size from start to end (an export):
// the target itself, raised to a whole number and to at least 128, so that no pixel is decoded
// only to be averaged away when the frame is drawn. Full size (0) when that reaches the photo's
// recorded longer side; a photo whose size is not recorded gets its bucket.
std::int64_t drawnDecodeSize(std::int64_t longerSide, double target);

}  // namespace quorvale
