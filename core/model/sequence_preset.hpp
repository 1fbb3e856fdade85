#pragma once

// The canvas sizes the Sequence menu and the sequence inspector offer by name, and the canvas
// that takes a photo's shape.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/base/pixel_size.hpp"

namespace quorvale {

struct SequencePreset {
  std::string id;    // stable identifier
  std::string name;  // what menus show
  std::int64_t width = 0;
  std::int64_t height = 0;

  // The eight presets in menu order. Built once on first use, safe under concurrent first
  // access; the references below point into the same table.
  static std::span<const SequencePreset> all();
  static const SequencePreset& hd1080();
  static const SequencePreset& uhd4k();
  static const SequencePreset& hd720();
  static const SequencePreset& vertical();
  static const SequencePreset& square();
  static const SequencePreset& portrait();
  static const SequencePreset& classic();
  static const SequencePreset& photo();

  // "1920 × 1080": plain digits around a spaced U+00D7.
  std::string sizeText() const;

  // The preset of exactly this size, if any.
  static std::optional<SequencePreset> matching(std::int64_t width, std::int64_t height);

  // A canvas with the image's aspect whose longer side is at most `longSide` (an image is never
  // enlarged), each side made a valid canvas side. An image without a positive side gives
  // 1920 × 1080; a `longSide` of 0 or less gives the smallest canvas.
  static PixelSize sizeMatchingImage(std::int64_t imageWidth, std::int64_t imageHeight,
                                     std::int64_t longSide);

  // Whether the image's aspect is further than `tolerance` (a share) from the canvas's. False
  // for an image without a positive side and for a NaN tolerance; a canvas height of 0 counts
  // as a square canvas, and a canvas with no positive aspect differs from every image.
  static bool aspectDiffers(std::int64_t imageWidth, std::int64_t imageHeight,
                            std::int64_t canvasWidth, std::int64_t canvasHeight, double tolerance);

  bool operator==(const SequencePreset&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::SequencePreset> {
  std::size_t operator()(const quorvale::SequencePreset& p) const noexcept;
};
