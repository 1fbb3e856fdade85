/*
 * Turns a preset, an eased progress and an amount into a zoom and a pan, both derived from a
 * single headroom so that the pan stays inside the margin the zoom opens up.
 */
#include "core/render/motion_state.hpp"

#include "core/render/placement_geometry.hpp"

namespace quorvale {

MotionState MotionState::make(MotionPreset preset, Easing easing, double amount, double progress) {
  // The negated comparison also catches NaN, which `amount <= 0.0` would let through.
  if (preset == MotionPreset::none || !(amount > 0.0)) return identity();
  const double headroom = PlacementGeometry::motionHeadroom(preset, amount);
  const double d = headroom - 1.0;
  const double c = apply(easing, progress);
  // d × (c − 0.5), written so that the ends come out as exactly −d/2 and +d/2.
  const double e = (0.5 * d + 0.5 * d) * c - 0.5 * d;
  switch (preset) {
    case MotionPreset::none:
      return identity();
    case MotionPreset::zoomIn:
      return {1.0 + d * c, 0.0, 0.0};
    case MotionPreset::zoomOut:
      return {headroom - d * c, 0.0, 0.0};
    // Pans hold the full zoom throughout, since its overhang of d/2 on each side is what they
    // slide across: headroom 1.3 gives d = 0.3 and e from −0.15 to 0.15.
    case MotionPreset::panLeft:
      return {headroom, e, 0.0};
    case MotionPreset::panRight:
      return {headroom, -e, 0.0};
    case MotionPreset::panUp:
      return {headroom, 0.0, e};
    case MotionPreset::panDown:
      return {headroom, 0.0, -e};
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // about an unhandled preset.
  return identity();
}

}  // namespace quorvale
