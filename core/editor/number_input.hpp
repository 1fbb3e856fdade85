#pragma once

// Reading the numbers users type into inspector fields (with a unit, a decimal comma or the
// typographic minus sign) and printing numbers with their trailing decimals trimmed. Neither
// depends on the process locale.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::NumberInput {

// The unit suffixes a typed number may carry, tried in this order; at most one is removed.
inline constexpr std::array<std::string_view, 10> suffixes{"fps", "px", "ev", "db", "%",
                                                           "°",   "s",  "f",  "x",  "×"};

// The largest count `parseCount` gives (about 1000 years of frames at 30 fps): far beyond any
// real length, yet small enough that sums over millions of such counts stay in 64 bits.
inline constexpr std::int64_t maximumCount = 1'000'000'000'000;

// A finite number, or nothing for text that does not read as one.
std::optional<double> parse(std::string_view text);

// `parse`, then clamped to lower...upper. Bounds given the wrong way round are swapped, and a
// NaN bound leaves that side open.
std::optional<double> parseClamped(std::string_view text, double lower, double upper);

// `parse` for a whole count (a frame count, a loop count): rounded to the nearest integer
// (halves away from zero) and clamped to lower...upper and to ±maximumCount, so no typed
// number can overflow the sums it later joins.
std::optional<std::int64_t> parseCount(std::string_view text, std::int64_t lower,
                                       std::int64_t upper);

// The value rounded to `decimals` places (a negative count is 0), as an integer when whole,
// else with its trailing zeros removed; "0" for NaN and infinities.
std::string format(double value, int decimals);

}  // namespace quorvale::NumberInput
