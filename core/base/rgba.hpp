/*
 * Holds a colour as four clamped doubles, so the range holds after construction and after
 * assigning a single component. A colour made without arguments is opaque black, and equality
 * compares the clamped values.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"

namespace quorvale {

// A colour in the sRGB space; every component is a fraction in 0...1.
struct RGBA {
  using Component = ClampedDouble<0.0, 1.0>;

  Component red = 0.0;
  Component green = 0.0;
  Component blue = 0.0;
  Component alpha = 1.0;

  constexpr RGBA() = default;
  constexpr RGBA(double r, double g, double b, double a = 1.0)
      : red(r), green(g), blue(b), alpha(a) {}

  // 0xRRGGBB; bits above bit 23 are ignored.
  static constexpr RGBA fromHex(std::uint32_t hex, double alpha = 1.0) {
    // Each shift brings one channel into the low eight bits, and dividing by 255 maps 0xFF to
    // exactly 1: 0xF5A524 gives 245, 165 and 36 over 255.
    return RGBA(static_cast<double>((hex >> 16) & 0xFF) / 255.0,
                static_cast<double>((hex >> 8) & 0xFF) / 255.0,
                static_cast<double>(hex & 0xFF) / 255.0, alpha);
  }

  static constexpr RGBA black() { return RGBA(0, 0, 0, 1); }
  static constexpr RGBA white() { return RGBA(1, 1, 1, 1); }

  constexpr bool operator==(const RGBA&) const = default;
};

template <>
struct JsonCodec<RGBA> {
  static Json encode(const RGBA& c);
  static Decoded<RGBA> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::RGBA> {
  std::size_t operator()(const quorvale::RGBA& c) const noexcept;
};
