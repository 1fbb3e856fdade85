#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"

namespace quorvale {

// A point in time, counted in seconds (with a fraction) since 1 January 2001 00:00:00 UTC, the
// form the project file stores. Dates compare as points in time. The count is always finite
// (a NaN or an infinity from code becomes the reference date), so every date can be written.
struct Date {
  // Seconds between 1 January 1970 and 1 January 2001.
  static constexpr double unixEpochOffset = 978307200.0;

  // Always finite, however the date was made: a file cannot hold NaN or infinity.
  Finite secondsSinceReference = 0.0;

  static constexpr Date fromUnixSeconds(double seconds) {
    return {Finite(seconds - unixEpochOffset)};
  }
  constexpr double unixSeconds() const { return secondsSinceReference + unixEpochOffset; }
  static Date now();

  // An RFC 3339 date-time ("2024-05-01T10:20:30Z", "2024-05-01T10:20:30.250+02:00").
  static std::optional<Date> parseRFC3339(std::string_view text);

  constexpr bool operator==(const Date&) const = default;
  constexpr auto operator<=>(const Date&) const = default;
};

// Written as a number; read from a number or from RFC 3339 text (with or without fractional
// seconds). Other text fails with "Unrecognised date " and the text.
template <>
struct JsonCodec<Date> {
  static Json encode(const Date& date) { return date.secondsSinceReference.value(); }
  static Decoded<Date> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Date> {
  std::size_t operator()(const quorvale::Date& d) const noexcept {
    return std::hash<double>{}(d.secondsSinceReference.value());
  }
};
