#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/placement_enums.hpp"

namespace quorvale {

// A text or an image in one place of the frame, drawn with reduced opacity. The size is, for
// text, the font size as a share of the frame height; for an image, its drawn width as a
// share of the frame width.
struct Watermark {
  std::string text;
  std::optional<std::string> imagePath;  // absolute path of a watermark image
  ClampedDouble<0.0, 1.0> opacity = 0.6;
  OverlayPosition position = OverlayPosition::bottomRight;
  ClampedDouble<0.01, 1.0> size = 0.04;

  bool operator==(const Watermark&) const = default;
};

// Never fails once the value is an object: every key has a default.
template <>
struct JsonCodec<Watermark> {
  static Json encode(const Watermark& watermark);
  static Decoded<Watermark> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Watermark> {
  std::size_t operator()(const quorvale::Watermark& w) const noexcept;
};
