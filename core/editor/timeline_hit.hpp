#pragma once

#include <cstdint>
#include <functional>

#include "core/base/hashing.hpp"

namespace quorvale {

// What a point in the clip lane lands on: the body of a clip, the trim handle at a clip's
// right edge, the transition at a cut (between clip `index` and clip `index` + 1), or nothing.
struct TimelineHit {
  enum class Kind { clip, trimHandle, transition, empty };

  Kind kind = Kind::empty;
  std::int64_t index = 0;  // a clip index, or a cut index for a transition; 0 for empty

  static constexpr TimelineHit clip(std::int64_t clipIndex) { return {Kind::clip, clipIndex}; }
  static constexpr TimelineHit trimHandle(std::int64_t clipIndex) {
    return {Kind::trimHandle, clipIndex};
  }
  static constexpr TimelineHit transition(std::int64_t cutIndex) {
    return {Kind::transition, cutIndex};
  }
  static constexpr TimelineHit empty() { return {}; }

  constexpr bool operator==(const TimelineHit&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::TimelineHit> {
  std::size_t operator()(const quorvale::TimelineHit& h) const noexcept {
    return quorvale::hashValues(static_cast<int>(h.kind), h.index);
  }
};
