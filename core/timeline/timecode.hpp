#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/frame_rate.hpp"

namespace quorvale {

// The largest frame count a typed position or duration gives. Larger entries are brought down
// to it, so sums over many clips (a timeline of millions of them) can never overflow 64 bits,
// and every entered count still fits 32-bit interface widgets.
inline constexpr std::int64_t maximumEnteredFrames = std::numeric_limits<std::int32_t>::max();

// Frame numbers as non-drop-frame timecode HH:MM:SS:FF, counted at the nominal whole rate
// (29.97 fps counts as 30).
struct Timecode {
  Timecode() = delete;

  // Negative frames print as 00:00:00:00; hours are not wrapped ("100:00:00:00").
  static std::string string(std::int64_t frame, const FrameRate& rate);
  // The plain frame number (negative frames as 0) when `showFrameNumbers`, else `string`.
  static std::string label(std::int64_t frame, const FrameRate& rate, bool showFrameNumbers);
  // One to four whole numbers separated by ":", ";" or "."; a single number is a frame count,
  // otherwise the last part is the frame field (below the nominal rate) and the ones before it
  // seconds, minutes and seconds, or hours, minutes and seconds, none of them limited to 59.
  // Counts beyond `maximumEnteredFrames` give that maximum.
  static std::optional<std::int64_t> parse(std::string_view text, const FrameRate& rate);
};

}  // namespace quorvale
