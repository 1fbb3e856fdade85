/*
 * Builds rotations, measures scale and inverts maps for the affine type, turning a singular or
 * non-finite inverse into no result.
 */
#include "core/render/affine.hpp"

#include <cmath>
#include <numbers>

namespace quorvale {

Affine Affine::rotation(double degrees) {
  // fmod is exact, so reducing the angle first loses nothing and keeps sin and cos accurate
  // for large angles.
  const double turned = std::fmod(finiteOrZero(degrees), 360.0);
  double c = 0.0;
  double s = 0.0;
  // fmod keeps the sign of the angle, so each quarter turn but zero is matched in both signs: 450
  // reduces to 90, and -90 stays -90.
  if (turned == 0.0) {
    c = 1.0;
  } else if (turned == 90.0 || turned == -270.0) {
    s = 1.0;
  } else if (turned == 180.0 || turned == -180.0) {
    c = -1.0;
  } else if (turned == 270.0 || turned == -90.0) {
    s = -1.0;
  } else {
    const double radians = turned * std::numbers::pi / 180.0;
    c = std::cos(radians);
    s = std::sin(radians);
  }
  return {c, -s, 0.0, s, c, 0.0};
}

double Affine::scaleFactor() const {
  return std::sqrt(std::abs(determinant()));
}

bool Affine::isFinite() const {
  for (double v : rows())
    if (!std::isfinite(v)) return false;
  return true;
}

std::optional<Affine> Affine::inverted() const {
  const double det = determinant();
  if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
  Affine inverse;
  inverse.xx = yy / det;
  inverse.xy = -xy / det;
  inverse.yx = -yx / det;
  inverse.yy = xx / det;
  // Undoing the map subtracts the offset first, so the new offset is the inverted linear part
  // applied to the negated old one.
  inverse.x0 = -(inverse.xx * x0 + inverse.xy * y0);
  inverse.y0 = -(inverse.yx * x0 + inverse.yy * y0);
  if (!inverse.isFinite()) return std::nullopt;
  return inverse;
}

}  // namespace quorvale
