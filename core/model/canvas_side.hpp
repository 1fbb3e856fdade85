#pragma once

#include <cstdint>
#include <functional>

#include "core/model/clamping.hpp"
#include "core/model/json.hpp"

namespace quorvale {

// One side of the canvas in pixels: even (video encoders need even sides) and within
// 16...8192, however it is made or assigned.
class CanvasSide {
 public:
  static constexpr std::int64_t minimum = 16;
  static constexpr std::int64_t maximum = 8192;

  // The side rule: 16 and below give 16, 8191 and above give 8192, any other odd side is
  // raised to the next even one. Idempotent; no arithmetic near the integer limits.
  static constexpr std::int64_t clamp(std::int64_t side) {
    if (side <= minimum) return minimum;
    if (side >= maximum - 1) return maximum;
    return side % 2 == 0 ? side : side + 1;
  }

  constexpr CanvasSide() = default;
  constexpr CanvasSide(std::int64_t side) : value_(clamp(side)) {}  // NOLINT
  constexpr CanvasSide& operator=(std::int64_t side) {
    value_ = clamp(side);
    return *this;
  }
  constexpr operator std::int64_t() const { return value_; }  // NOLINT
  constexpr std::int64_t value() const { return value_; }

  constexpr bool operator==(const CanvasSide&) const = default;
  constexpr auto operator<=>(const CanvasSide&) const = default;
  template <Arithmetic N>
  friend constexpr bool operator==(CanvasSide a, N b) {
    return a.value_ == b;
  }
  template <Arithmetic N>
  friend constexpr auto operator<=>(CanvasSide a, N b) {
    return a.value_ <=> static_cast<std::int64_t>(b);
  }

 private:
  std::int64_t value_ = minimum;
};

template <>
struct JsonCodec<CanvasSide> {
  static Json encode(CanvasSide side) { return side.value(); }
  static Decoded<CanvasSide> decode(const Json& json) {
    auto value = fromJson<std::int64_t>(json);
    if (!value) return std::unexpected(value.error());
    return CanvasSide(*value);
  }
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::CanvasSide> {
  std::size_t operator()(quorvale::CanvasSide side) const noexcept {
    return std::hash<std::int64_t>{}(side.value());
  }
};
