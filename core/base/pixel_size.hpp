#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/base/json.hpp"

namespace quorvale {

// A size in whole pixels.
struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;

  // "1920×1080": U+00D7, plain digits, no spaces.
  std::string description() const;
  // width ÷ height; 1 when the height is 0.
  double aspect() const;
  std::int64_t longestSide() const { return width > height ? width : height; }
  // Saturates at the 64-bit limit.
  std::int64_t pixelCount() const;
  // Each side times `factor`, brought to an even pixel count (video encoders need even sides).
  PixelSize scaled(double factor) const;

  // One length brought to an even count of at least 2: x ÷ 2 rounded (halves away from zero)
  // and doubled; NaN or infinite gives 2; enormous lengths saturate.
  static std::int64_t evenSide(double x);

  bool operator==(const PixelSize&) const = default;
};

// Both sides are required: a size missing either fails, and its container takes its default.
template <>
struct JsonCodec<PixelSize> {
  static Json encode(const PixelSize& size);
  static Decoded<PixelSize> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::PixelSize> {
  std::size_t operator()(const quorvale::PixelSize& s) const noexcept;
};
