#pragma once

// Members that must stay inside a range hold a Guarded value, so the rule is applied in the
// constructor, in the JSON reader (which constructs) and on every assignment alike: no code
// path can store a value outside the range, NaN included.
//
// A rule is a stateless type with `static constexpr T apply(T)` and `static constexpr T
// initial`; it may also carry constants (bounds) that then read as members of the value type.

#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "core/base/numeric.hpp"

namespace quorvale {

template <class N>
concept Arithmetic = std::is_arithmetic_v<N>;

template <class T, class Rule>
class Guarded : public Rule {
 public:
  using value_type = T;

  constexpr Guarded() = default;
  constexpr Guarded(T value) : value_(Rule::apply(value)) {}  // NOLINT: clamps implicitly by design
  constexpr Guarded& operator=(T value) {
    value_ = Rule::apply(value);
    return *this;
  }
  constexpr operator T() const { return value_; }  // NOLINT
  constexpr T value() const { return value_; }

  constexpr bool operator==(const Guarded& other) const { return value_ == other.value_; }
  constexpr auto operator<=>(const Guarded& other) const { return value_ <=> other.value_; }
  template <Arithmetic N>
  friend constexpr bool operator==(Guarded a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(Guarded a, N b) {
    return a.value_ <=> static_cast<T>(b);
  }

 private:
  T value_ = Rule::initial;
};

// The closed range Lower...Upper (a NaN gives Lower).
template <double Lower, double Upper>
struct ClampRule {
  static_assert(Lower <= Upper);
  static constexpr double lower = Lower;
  static constexpr double upper = Upper;
  static constexpr double initial = Lower;
  static constexpr double apply(double value) { return clamped(value, Lower, Upper); }
};

// A count with a minimum (a clip is at least one frame long).
template <std::int64_t Minimum>
struct AtLeastRule {
  static constexpr std::int64_t minimum = Minimum;
  static constexpr std::int64_t initial = Minimum;
  static constexpr std::int64_t apply(std::int64_t value) {
    return value < Minimum ? Minimum : value;
  }
};

// Offsets and angles: NaN and infinities become 0.
struct FiniteRule {
  static constexpr double initial = 0.0;
  static constexpr double apply(double value) { return finiteOrZero(value); }
};

// Lengths in seconds, scroll offsets: finite and at least 0. A too-large value has no upper end
// to stop at, so an infinity reads as 0 like a NaN; −0 becomes 0.
struct NonNegativeFiniteRule {
  static constexpr double initial = 0.0;
  static constexpr double apply(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
  }
};

template <double Lower, double Upper>
using ClampedDouble = Guarded<double, ClampRule<Lower, Upper>>;
template <std::int64_t Minimum>
using AtLeast = Guarded<std::int64_t, AtLeastRule<Minimum>>;
using Finite = Guarded<double, FiniteRule>;
using NonNegativeFinite = Guarded<double, NonNegativeFiniteRule>;

}  // namespace quorvale

template <class T, class Rule>
struct std::hash<quorvale::Guarded<T, Rule>> {
  std::size_t operator()(quorvale::Guarded<T, Rule> v) const noexcept {
    return std::hash<T>{}(v.value());
  }
};
