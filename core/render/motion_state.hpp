#pragma once

#include "core/model/motion.hpp"

namespace quorvale {

// A clip's motion at one instant: the extra zoom on top of the clip's own scale, and the pan as
// shares of the canvas width and height (positive pans go right and down, as on screen).
struct MotionState {
  double zoom = 1.0;
  double panX = 0.0;
  double panY = 0.0;

  static constexpr MotionState identity() { return {}; }

  // The motion of `preset` at `progress` (0 at the clip's first frame, 1 at its last; brought
  // into 0...1 by the easing, NaN counting as 0). No preset, or an amount that is not above 0
  // (NaN included), gives the identity. Zooms run between 1 and the motion headroom, and a pan
  // never goes beyond half of the extra zoom, so a photo that covers the canvas keeps covering it.
  static MotionState make(MotionPreset preset, Easing easing, double amount, double progress);

  bool operator==(const MotionState&) const = default;
};

}  // namespace quorvale
