#pragma once

// Members that must stay inside a range hold one of these types, so the clamp happens in the
// constructor, in the JSON reader (which constructs) and on every assignment alike: no code
// path can store a value outside the range.

#include <compare>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "core/model/numeric.hpp"

namespace quorvale {

template <class N>
concept Arithmetic = std::is_arithmetic_v<N>;

// A 64-bit float held inside the closed range Lower...Upper (NaN gives Lower).
template <double Lower, double Upper>
class ClampedDouble {
  static_assert(Lower <= Upper);

 public:
  static constexpr double lower = Lower;
  static constexpr double upper = Upper;

  constexpr ClampedDouble() = default;
  constexpr ClampedDouble(double value) : value_(clamped(value, Lower, Upper)) {}  // NOLINT
  constexpr ClampedDouble& operator=(double value) {
    value_ = clamped(value, Lower, Upper);
    return *this;
  }
  constexpr operator double() const { return value_; }  // NOLINT
  constexpr double value() const { return value_; }

  constexpr bool operator==(const ClampedDouble&) const = default;
  constexpr auto operator<=>(const ClampedDouble&) const = default;
  template <Arithmetic N>
  friend constexpr bool operator==(ClampedDouble a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(ClampedDouble a, N b) {
    return a.value_ <=> static_cast<double>(b);
  }

 private:
  double value_ = Lower;
};

// A 64-bit integer count with a minimum (a clip is at least one frame long).
template <std::int64_t Minimum>
class AtLeast {
 public:
  static constexpr std::int64_t minimum = Minimum;

  constexpr AtLeast() = default;
  constexpr AtLeast(std::int64_t value) : value_(value < Minimum ? Minimum : value) {}  // NOLINT
  constexpr AtLeast& operator=(std::int64_t value) {
    value_ = value < Minimum ? Minimum : value;
    return *this;
  }
  constexpr operator std::int64_t() const { return value_; }  // NOLINT
  constexpr std::int64_t value() const { return value_; }

  constexpr bool operator==(const AtLeast&) const = default;
  constexpr auto operator<=>(const AtLeast&) const = default;
  template <Arithmetic N>
  friend constexpr bool operator==(AtLeast a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(AtLeast a, N b) {
    return a.value_ <=> static_cast<std::int64_t>(b);
  }

 private:
  std::int64_t value_ = Minimum;
};

// A 64-bit float that is always finite (offsets, angles): NaN and infinities become 0.
class Finite {
 public:
  constexpr Finite() = default;
  constexpr Finite(double value) : value_(finiteOrZero(value)) {}  // NOLINT
  constexpr Finite& operator=(double value) {
    value_ = finiteOrZero(value);
    return *this;
  }
  constexpr operator double() const { return value_; }  // NOLINT
  constexpr double value() const { return value_; }

  constexpr bool operator==(const Finite&) const = default;
  constexpr auto operator<=>(const Finite&) const = default;
  template <Arithmetic N>
  friend constexpr bool operator==(Finite a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(Finite a, N b) {
    return a.value_ <=> static_cast<double>(b);
  }

 private:
  double value_ = 0.0;
};

// A 64-bit float that is finite and at least 0 (scroll offsets): NaN, infinities and negative
// values become 0. Unlike a closed range, a too-large value has no upper end to stop at, so
// an infinity reads as 0 like a NaN.
class FiniteNonNegative {
 public:
  constexpr FiniteNonNegative() = default;
  constexpr FiniteNonNegative(double value) : value_(sanitized(value)) {}  // NOLINT
  constexpr FiniteNonNegative& operator=(double value) {
    value_ = sanitized(value);
    return *this;
  }
  constexpr operator double() const { return value_; }  // NOLINT
  constexpr double value() const { return value_; }

  constexpr bool operator==(const FiniteNonNegative&) const = default;
  constexpr auto operator<=>(const FiniteNonNegative&) const = default;
  template <Arithmetic N>
  friend constexpr bool operator==(FiniteNonNegative a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(FiniteNonNegative a, N b) {
    return a.value_ <=> static_cast<double>(b);
  }

 private:
  static constexpr double sanitized(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
  }

  double value_ = 0.0;
};

}  // namespace quorvale

template <double Lower, double Upper>
struct std::hash<quorvale::ClampedDouble<Lower, Upper>> {
  std::size_t operator()(quorvale::ClampedDouble<Lower, Upper> v) const noexcept {
    return std::hash<double>{}(v.value());
  }
};
template <std::int64_t Minimum>
struct std::hash<quorvale::AtLeast<Minimum>> {
  std::size_t operator()(quorvale::AtLeast<Minimum> v) const noexcept {
    return std::hash<std::int64_t>{}(v.value());
  }
};
template <>
struct std::hash<quorvale::Finite> {
  std::size_t operator()(quorvale::Finite v) const noexcept { return std::hash<double>{}(v.value()); }
};
template <>
struct std::hash<quorvale::FiniteNonNegative> {
  std::size_t operator()(quorvale::FiniteNonNegative v) const noexcept {
    return std::hash<double>{}(v.value());
  }
};
