#pragma once

#include <functional>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"

namespace quorvale {

// How a photo is framed on the canvas, on top of its fit. Offsets are fractions of the canvas
// width and height; positive offsets go right and down, positive rotations clockwise, as on
// screen. The angle is not wrapped.
struct ClipTransform {
  static constexpr double minimumScale = 0.05;
  static constexpr double maximumScale = 20.0;
  using Scale = ClampedDouble<minimumScale, maximumScale>;

  Scale scale = 1.0;
  Finite offsetX = 0.0;
  Finite offsetY = 0.0;
  Finite rotationDegrees = 0.0;
  bool flipHorizontal = false;
  bool flipVertical = false;

  static constexpr ClipTransform identity() { return {}; }

  constexpr bool isIdentity() const {
    return scale == 1.0 && offsetX == 0.0 && offsetY == 0.0 && rotationDegrees == 0.0 &&
           !flipHorizontal && !flipVertical;
  }

  constexpr bool operator==(const ClipTransform&) const = default;
};

// Missing or malformed keys: scale 1, offsets and rotation 0, no flips.
template <>
struct JsonCodec<ClipTransform> {
  static Json encode(const ClipTransform& transform);
  static Decoded<ClipTransform> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::ClipTransform> {
  std::size_t operator()(const quorvale::ClipTransform& t) const noexcept;
};
