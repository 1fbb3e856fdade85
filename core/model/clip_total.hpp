#pragma once

#include <cstdint>

#include "core/base/numeric.hpp"
#include "core/model/clip.hpp"

namespace quorvale {

// The sum of the clips' lengths in frames, saturating (only a hand-made file can get there),
// so a part of the timeline never reads longer than the whole, nor wraps below zero.
template <class Clips>
std::int64_t totalFrames(const Clips& clips) {
  std::int64_t total = 0;
  for (const Clip& clip : clips) total = saturatingAdd(total, clip.durationFrames);
  return total;
}

}  // namespace quorvale
