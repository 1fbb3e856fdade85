#pragma once

// Where a photo lands on the canvas. Placement works in canvas pixels with the origin at the
// bottom-left corner and y growing upwards; model values keep the screen's sense (positive
// offsets and pans go right and down, positive rotations turn clockwise). Overlay origins are
// measured from the top-left corner with y growing downwards.
//
// Positions are real numbers, never rounded to whole pixels, so slow motion glides instead of
// stepping from pixel to pixel.

#include <cstdint>

#include "core/base/geometry.hpp"
#include "core/base/placement_enums.hpp"
#include "core/model/clip.hpp"
#include "core/model/clip_transform.hpp"
#include "core/model/motion.hpp"
#include "core/render/affine.hpp"
#include "core/render/motion_state.hpp"

namespace quorvale {

namespace PlacementGeometry {

struct FitScale {
  double x = 1.0;
  double y = 1.0;

  bool operator==(const FitScale&) const = default;
};

// The scale that fits an image to the canvas: `fit` the smaller of the two side ratios on both
// axes (all of the photo shows), `fill` the larger (the canvas is covered), `stretch` each
// ratio on its own axis. An image side that is not above 0 (or not a number) gives (1, 1); a
// canvas side that is negative or not finite counts as 0.
FitScale fitScale(FitMode fit, double imageWidth, double imageHeight, double canvasWidth,
                  double canvasHeight);

// The map from image pixels (origin at the image's bottom-left) to canvas pixels: the image's
// centre to the origin, the fit scale with the flips, the clip's rotation (clockwise on
// screen), the motion zoom times the clip's scale, and the move to the canvas centre plus the
// pan and offset as shares of the canvas. With no framing and no motion the photo's centre is
// the canvas centre. Sizes are taken as by `Size::sanitized`, a motion zoom that is not above 0
// (or not a number) as 1 and a pan that is not finite as 0; should the map still not be
// finite (sides near the limits of a double) it is the zero map, which draws nothing.
Affine transform(FitMode fit, const ClipTransform& clipTransform, Size image, Size canvas,
                 const MotionState& motion);

// The same placement between pixel buffers whose rows run from top to bottom and whose pixel
// centres sit on whole numbers (as an image warp counts them): the matrix to hand to the warp,
// from source pixel to canvas pixel (the zero map, should it not be finite).
Affine warpMatrix(const Affine& placement, double imageHeight, double canvasHeight);

// The top-left corner of an overlay of `overlay` size at `position` inside `container`, kept
// `margin` away from the edges it is aligned to (negative or non-finite sizes and margins
// count as 0). A centred overlay larger than its container overhangs both sides alike.
Point overlayOrigin(OverlayPosition position, Size overlay, Size container, double margin);

// How much larger than its placement a moving photo is drawn at most: 1 + 0.3 × min(amount, 1)
// for a preset that moves with an amount above 0, else 1.
double motionHeadroom(MotionPreset preset, double amount);

// The longer side, in pixels, at which a clip's photo must be decoded to be drawn sharply on a
// canvas of the given size: the photo's longer side times its fit factor (the larger side
// ratio for `fill` and `stretch`), the clip's scale and its motion headroom. A photo without a
// recorded size (a side of 0 or less) asks for the canvas's longer side. `fit` is the clip's
// own fit or the sequence's default.
double decodeTarget(std::int64_t imageWidth, std::int64_t imageHeight, std::int64_t canvasWidth,
                    std::int64_t canvasHeight, FitMode fit, const Clip& clip);

}  // namespace PlacementGeometry
}  // namespace quorvale
