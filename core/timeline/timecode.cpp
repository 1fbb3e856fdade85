/*
 * Converts between frame counts and timecode text using whole-number arithmetic at the rounded
 * rate. string and label accept any 64-bit frame, while parse rejects malformed text and bounds
 * its result. What string writes, parse reads back at the same rate, up to that bound.
 */
#include "core/timeline/timecode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/base/numeric.hpp"
#include "core/base/typed_text.hpp"

namespace quorvale {

std::string Timecode::string(std::int64_t frame, const FrameRate& rate) {
  const std::int64_t fps = rate.roundedFPS();
  const std::int64_t f = std::max<std::int64_t>(frame, 0);
  const std::int64_t s = f / fps;
  return fmt::format("{:02}:{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60, f % fps);
}

std::string Timecode::label(std::int64_t frame, const FrameRate& rate, bool showFrameNumbers) {
  if (showFrameNumbers) return fmt::format("{}", std::max<std::int64_t>(frame, 0));
  return string(frame, rate);
}

std::optional<std::int64_t> Timecode::parse(std::string_view text, const FrameRate& rate) {
  const std::int64_t fps = rate.roundedFPS();
  std::string_view rest = trimmedSpacesAndTabs(text);

  std::array<std::int64_t, 4> parts{};
  std::size_t count = 0;
  while (true) {
    const auto separator = rest.find_first_of(":;.");
    // Checked before storing, so a fifth part is refused instead of written past the array.
    if (count == parts.size()) return std::nullopt;
    const auto number = wholeNonNegativeNumber(rest.substr(0, separator));
    if (!number) return std::nullopt;
    parts[count++] = *number;
    if (separator == std::string_view::npos) break;
    // After a trailing separator the rest is empty, and the next round rejects it as a number.
    rest.remove_prefix(separator + 1);
  }

  if (count == 1) return std::min(parts[0], maximumEnteredFrames);
  const std::int64_t frameField = parts[count - 1];
  if (frameField >= fps) return std::nullopt;
  // Saturating is enough: anything that large ends at the maximum below.
  std::int64_t seconds = 0;
  // Works from the largest unit down: 1:2:3:4 at 25 fps gives ((1 × 60 + 2) × 60 + 3) = 3723
  // seconds, then 3723 × 25 + 4 = 93079 frames.
  for (std::size_t i = 0; i + 1 < count; ++i)
    seconds = saturatingAdd(saturatingMul(seconds, 60), parts[i]);
  const std::int64_t frames = saturatingAdd(saturatingMul(seconds, fps), frameField);
  return std::min(frames, maximumEnteredFrames);
}

}  // namespace quorvale
