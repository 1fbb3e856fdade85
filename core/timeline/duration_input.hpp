#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/frame_rate.hpp"
#include "core/base/lenient_enum.hpp"

namespace quorvale {

// Lengths as people read and type them: printed short ("3s", "2.5s", "1:05.0", "1:02:03") and
// read from seconds, frames or timecode.
struct DurationInput {
  DurationInput() = delete;

  // What a typed number without a suffix means.
  enum class Unit { seconds, frames };

  // Seconds to tenths below an hour, whole seconds from an hour on; "0s" for 0 or less and
  // for non-finite values.
  static std::string format(double seconds);
  static std::string format(std::int64_t frames, const FrameRate& rate);

  // A frame count of at least 1, or none. "2.5s" is seconds, "10f" frames, text with ":" or
  // ";" timecode, and a plain number takes `defaultUnit`; a decimal comma is accepted. Counts
  // beyond `maximumEnteredFrames` (timecode.hpp) give that maximum.
  static std::optional<std::int64_t> parse(std::string_view text, Unit defaultUnit,
                                           const FrameRate& rate);
};

// Stored by case name; any other text is no unit at all (there is no fallback).
template <>
struct EnumCases<DurationInput::Unit> {
  static constexpr std::array cases{
      std::pair{DurationInput::Unit::seconds, std::string_view{"seconds"}},
      std::pair{DurationInput::Unit::frames, std::string_view{"frames"}}};
};

}  // namespace quorvale
