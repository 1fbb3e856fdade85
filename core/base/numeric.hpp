#pragma once

// Number rules shared by the whole model: the closed-range clamp (a NaN gives the lower
// bound), rounding to whole pixels and frames (halves away from zero), and 64-bit integer
// arithmetic that saturates instead of overflowing.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace quorvale {

template <std::floating_point T>
constexpr T clamped(T value, T lower, T upper) {
  if (!(value >= lower)) return lower;  // also catches NaN
  if (value > upper) return upper;
  return value;
}

template <std::integral T>
constexpr T clamped(T value, T lower, T upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

// Offsets and angles only need to be finite: a NaN or an infinity becomes 0.
constexpr double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// 128-bit intermediates for products of 64-bit values (a compiler extension, hence the marker).
__extension__ typedef __int128 Int128;

inline constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// The nearest integer, halves away from zero; NaN gives 0 and values beyond the 64-bit
// range give its nearest end.
inline std::int64_t roundedToInt64(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (r >= 9223372036854775808.0) return int64Max;
  if (r <= -9223372036854775808.0) return int64Min;
  return static_cast<std::int64_t>(r);
}

// The integer part, dropping the fraction (toward zero); NaN gives 0 and values beyond the
// 64-bit range give its nearest end.
inline std::int64_t truncatedToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return int64Max;
  if (value <= -9223372036854775808.0) return int64Min;
  return static_cast<std::int64_t>(value);
}

constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? int64Max : int64Min;
  return out;
}

constexpr std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? int64Max : int64Min;
  return out;
}

constexpr std::int64_t saturatingMul(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return ((a < 0) != (b < 0)) ? int64Min : int64Max;
  return out;
}

// A 128-bit intermediate brought back into 64 bits, saturating.
constexpr std::int64_t saturatedToInt64(Int128 value) {
  if (value > static_cast<Int128>(int64Max)) return int64Max;
  if (value < static_cast<Int128>(int64Min)) return int64Min;
  return static_cast<std::int64_t>(value);
}

}  // namespace quorvale
