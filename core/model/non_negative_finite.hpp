#pragma once

// A 64-bit float that is finite and at least 0 (lengths, trims and fades in seconds). A NaN
// or an infinity becomes 0 and a negative value is raised to 0, in the constructor, in the
// JSON reader and on every assignment alike, so the value can always be written to a file.

#include <cmath>
#include <compare>
#include <functional>

#include "core/model/clamping.hpp"
#include "core/model/json.hpp"

namespace quorvale {

class NonNegativeFinite {
 public:
  constexpr NonNegativeFinite() = default;
  constexpr NonNegativeFinite(double value) : value_(normalised(value)) {}  // NOLINT
  constexpr NonNegativeFinite& operator=(double value) {
    value_ = normalised(value);
    return *this;
  }
  constexpr operator double() const { return value_; }  // NOLINT
  constexpr double value() const { return value_; }

  constexpr bool operator==(const NonNegativeFinite&) const = default;
  constexpr auto operator<=>(const NonNegativeFinite&) const = default;
  template <Arithmetic N>
  friend constexpr bool operator==(NonNegativeFinite a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(NonNegativeFinite a, N b) {
    return a.value_ <=> static_cast<double>(b);
  }

 private:
  // Also turns −0 into 0.
  static constexpr double normalised(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
  }
  double value_ = 0.0;
};

template <>
struct JsonCodec<NonNegativeFinite> {
  static Json encode(NonNegativeFinite value) { return value.value(); }
  static Decoded<NonNegativeFinite> decode(const Json& json) {
    auto value = fromJson<double>(json);
    if (!value) return std::unexpected(value.error());
    return NonNegativeFinite(*value);
  }
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::NonNegativeFinite> {
  std::size_t operator()(quorvale::NonNegativeFinite v) const noexcept {
    return std::hash<double>{}(v.value());
  }
};
