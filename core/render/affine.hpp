#pragma once

// A plane affine map, the 2 × 3 matrix of an image warp:
//   x' = xx·x + xy·y + x0
//   y' = yx·x + yy·y + y0
// `rows()` gives the six numbers in the row order an image-warp call takes them.

#include <array>
#include <optional>

#include "core/base/geometry.hpp"

namespace quorvale {

struct Affine {
  double xx = 1.0;
  double xy = 0.0;
  double x0 = 0.0;
  double yx = 0.0;
  double yy = 1.0;
  double y0 = 0.0;

  static constexpr Affine identity() { return {}; }
  static constexpr Affine translation(double dx, double dy) { return {1.0, 0.0, dx, 0.0, 1.0, dy}; }
  static constexpr Affine scaling(double sx, double sy) { return {sx, 0.0, 0.0, 0.0, sy, 0.0}; }
  // Counter-clockwise by `degrees` when y grows upwards. Quarter turns are exact, so a photo
  // turned by 90° lands on whole pixel rows and columns.
  static Affine rotation(double degrees);
  // Mirrors y inside a band of `height`: turns y-up coordinates into rows counted from the top
  // and back.
  static constexpr Affine yFlip(double height) { return {1.0, 0.0, 0.0, 0.0, -1.0, height}; }

  // This map followed by `next`.
  constexpr Affine then(const Affine& next) const {
    return {.xx = next.xx * xx + next.xy * yx,
            .xy = next.xx * xy + next.xy * yy,
            .x0 = next.xx * x0 + next.xy * y0 + next.x0,
            .yx = next.yx * xx + next.yy * yx,
            .yy = next.yx * xy + next.yy * yy,
            .y0 = next.yx * x0 + next.yy * y0 + next.y0};
  }
  // The matrix product: `a * b` applies b first, then a.
  friend constexpr Affine operator*(const Affine& a, const Affine& b) { return b.then(a); }

  constexpr Point apply(Point p) const {
    return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0};
  }
  constexpr double determinant() const { return xx * yy - xy * yx; }
  // The overall scale of the map: the square root of the area it gives a unit square.
  double scaleFactor() const;
  bool isFinite() const;

  // The map back; none when this one is singular or the inverse is not finite.
  std::optional<Affine> inverted() const;

  constexpr std::array<double, 6> rows() const { return {xx, xy, x0, yx, yy, y0}; }

  bool operator==(const Affine&) const = default;
};

}  // namespace quorvale
