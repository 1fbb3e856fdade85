/*
 * Works out where a photo or overlay sits on the canvas and how large a photo must be decoded.
 * `fitScale` supplies the size ratios, `transform` builds them into a map in bottom-up canvas
 * space, and `warpMatrix` converts that map for top-down pixel rows. Bad numbers are replaced on
 * the way in, and a map that still isn't finite becomes the zero map.
 */
#include "core/render/placement_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"

namespace quorvale::PlacementGeometry {

FitScale fitScale(FitMode fit, double imageWidth, double imageHeight, double canvasWidth,
                  double canvasHeight) {
  // Written as a negated comparison so that NaN is caught too.
  if (!(imageWidth > 0.0) || !(imageHeight > 0.0)) return {};
  const Size canvas = Size{canvasWidth, canvasHeight}.sanitized();
  const double sx = canvas.width / imageWidth;
  const double sy = canvas.height / imageHeight;
  // An image side so small that its ratio overflows is as good as no size at all.
  if (!std::isfinite(sx) || !std::isfinite(sy)) return {};
  // A 4000 × 3000 image on a 1920 × 1080 canvas has ratios 0.48 and 0.36: `fit` takes 0.36, `fill`
  // 0.48, and `stretch` keeps both.
  switch (fit) {
    case FitMode::fit:
      return {std::min(sx, sy), std::min(sx, sy)};
    case FitMode::fill:
      return {std::max(sx, sy), std::max(sx, sy)};
    case FitMode::stretch:
      return {sx, sy};
  }
  return {};
}

Affine transform(FitMode fit, const ClipTransform& clipTransform, Size image, Size canvas,
                 const MotionState& motion) {
  image = image.sanitized();
  canvas = canvas.sanitized();
  FitScale scale = fitScale(fit, image.width, image.height, canvas.width, canvas.height);
  // A negative scale mirrors about the origin, which is the image's centre at that step, so the
  // photo flips in place.
  if (clipTransform.flipHorizontal) scale.x = -scale.x;
  if (clipTransform.flipVertical) scale.y = -scale.y;
  const double zoom = std::isfinite(motion.zoom) && motion.zoom > 0.0 ? motion.zoom : 1.0;
  const double uniform = zoom * clipTransform.scale;
  const double shiftX = finiteOrZero(motion.panX) + clipTransform.offsetX;
  const double shiftY = finiteOrZero(motion.panY) + clipTransform.offsetY;

  // The order matters: the fit scale comes before the rotation, since unequal stretch factors
  // applied afterwards would skew the turned photo. Rotation and the vertical shift are negated
  // because model values follow the screen while y grows upwards here.
  const Affine placement =
      Affine::translation(-image.width / 2, -image.height / 2)
          .then(Affine::scaling(scale.x, scale.y))
          .then(Affine::rotation(-clipTransform.rotationDegrees))
          .then(Affine::scaling(uniform, uniform))
          .then(Affine::translation(canvas.width / 2 + shiftX * canvas.width,
                                    canvas.height / 2 - shiftY * canvas.height));
  if (!placement.isFinite()) return {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  return placement;
}

Affine warpMatrix(const Affine& placement, double imageHeight, double canvasHeight) {
  // Pixel index i covers i...i + 1 in placement space, so its centre is half a pixel in.
  const Affine warp = Affine::translation(0.5, 0.5)
                          .then(Affine::yFlip(finiteOrZero(imageHeight)))
                          .then(placement)
                          .then(Affine::yFlip(finiteOrZero(canvasHeight)))
                          .then(Affine::translation(-0.5, -0.5));
  if (!warp.isFinite()) return {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  return warp;
}

Point overlayOrigin(OverlayPosition position, Size overlay, Size container, double margin) {
  overlay = overlay.sanitized();
  container = container.sanitized();
  const double m = std::max(finiteOrZero(margin), 0.0);
  // The unit position divides the space left after overlay and margins. For a container of 1000,
  // an overlay of 200 and a margin of 20 that space is 760, so unit 0 gives 20 and unit 1 gives
  // 780, ending 20 before the edge.
  return {unitX(position) * (container.width - 2 * m - overlay.width) + m,
          unitY(position) * (container.height - 2 * m - overlay.height) + m};
}

double motionHeadroom(MotionPreset preset, double amount) {
  // A NaN amount also fails the comparison and gives 1.
  if (preset == MotionPreset::none || !(amount > 0.0)) return 1.0;
  return 1.0 + 0.3 * std::min(amount, 1.0);
}

double decodeTarget(std::int64_t imageWidth, std::int64_t imageHeight, std::int64_t canvasWidth,
                    std::int64_t canvasHeight, FitMode fit, const Clip& clip) {
  const auto canvasW = static_cast<double>(std::max<std::int64_t>(canvasWidth, 0));
  const auto canvasH = static_cast<double>(std::max<std::int64_t>(canvasHeight, 0));
  // Clip scale and motion are not applied in this fallback.
  if (imageWidth <= 0 || imageHeight <= 0) return std::max(canvasW, canvasH);
  const auto imageW = static_cast<double>(imageWidth);
  const auto imageH = static_cast<double>(imageHeight);
  const double sx = canvasW / imageW;
  const double sy = canvasH / imageH;
  // `stretch` takes the larger ratio, as one decode size has to serve both axes. A 4000 × 3000
  // photo filling 1920 × 1080 needs 4000 × 0.48 = 1920, or 2496 with full motion at clip scale 1.
  const double factor = fit == FitMode::fit ? std::min(sx, sy) : std::max(sx, sy);
  return std::max(imageW, imageH) * factor * clip.transform.scale *
         motionHeadroom(clip.motion.preset, clip.motion.amount);
}

}  // namespace quorvale::PlacementGeometry
