#include "core/timeline/duration_input.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/base/numeric.hpp"
#include "core/base/typed_text.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale {

namespace {

// A decimal number read the same in every locale; the whole text must be the number.
std::optional<double> decimalNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Out of range means beyond every double (or below the smallest): no usable length either way.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::string DurationInput::format(double x) {
  if (!std::isfinite(x) || x <= 0) return "0s";
  const double r = std::round(x * 10.0) / 10.0;
  if (r < 60) {
    if (r == std::floor(r)) return fmt::format("{:.0f}s", r);
    return fmt::format("{:.1f}s", r);
  }
  if (r < 3600) {
    const double minutes = std::trunc(r / 60.0);
    return fmt::format("{:.0f}:{:04.1f}", minutes, r - 60.0 * minutes);
  }
  // Whole seconds from x itself, so 3599.96 s reads as a full hour. Beyond 2^63 seconds
  // (about 2.9e11 years) the count saturates.
  const std::int64_t t = roundedToInt64(x);
  return fmt::format("{}:{:02}:{:02}", t / 3600, (t / 60) % 60, t % 60);
}

std::string DurationInput::format(std::int64_t frames, const FrameRate& rate) {
  return format(rate.secondsForFrames(frames));
}

std::optional<std::int64_t> DurationInput::parse(std::string_view text, Unit defaultUnit,
                                                 const FrameRate& rate) {
  std::string typed = asciiLowercased(trimmedSpacesAndTabs(text));
  if (typed.empty()) return std::nullopt;

  if (typed.find_first_of(":;") != std::string::npos) {
    const auto frames = Timecode::parse(typed, rate);
    if (!frames || *frames == 0) return std::nullopt;
    return frames;
  }

  Unit unit = defaultUnit;
  if (typed.back() == 's' || typed.back() == 'f') {
    unit = typed.back() == 's' ? Unit::seconds : Unit::frames;
    typed.pop_back();
  }
  std::string number(trimmedSpacesAndTabs(typed));
  std::replace(number.begin(), number.end(), ',', '.');

  const auto value = decimalNumber(number);
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;

  switch (unit) {
    case Unit::seconds:
      return std::clamp(rate.framesForSeconds(*value), std::int64_t{1}, maximumEnteredFrames);
    case Unit::frames:
      if (*value != std::trunc(*value)) return std::nullopt;
      // Compared as doubles first: a typed 9223372036854775807 must not reach a cast.
      if (*value >= static_cast<double>(maximumEnteredFrames)) return maximumEnteredFrames;
      return static_cast<std::int64_t>(*value);
  }
  return std::nullopt;
}

}  // namespace quorvale
