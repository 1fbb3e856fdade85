#pragma once

#include <cstdint>
#include <functional>

#include "core/base/hashing.hpp"

namespace quorvale {

// A half-open range of frames, start included and end excluded. Ranges built by the timeline
// never have end < start; an end at or before the start is an empty range.
struct FrameRange {
  std::int64_t start = 0;
  std::int64_t end = 0;

  constexpr bool isEmpty() const { return end <= start; }
  constexpr bool contains(std::int64_t frame) const { return start <= frame && frame < end; }

  constexpr bool operator==(const FrameRange&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::FrameRange> {
  std::size_t operator()(const quorvale::FrameRange& r) const noexcept {
    return quorvale::hashValues(r.start, r.end);
  }
};
