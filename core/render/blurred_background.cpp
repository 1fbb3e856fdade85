/*
 * Paints a photo, blurred and dimmed, over the whole canvas by working on a smaller copy. The
 * photo is averaged down, colour-adjusted, drawn onto a small padded canvas, blurred and darkened
 * there, then enlarged over black. The affine maps carry positions between photo, canvas and small
 * canvas, so each must use the sizes actually reached after rounding.
 */
#include "core/render/blurred_background.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"
#include "core/render/affine.hpp"
#include "core/render/color_table.hpp"
#include "core/render/image_resampling.hpp"
#include "core/render/pixel_loops.hpp"

namespace quorvale {

std::int32_t blurReduction(double sigma) {
  std::int32_t reduction = 1;
  while (reduction < 16 && sigma / (2.0 * reduction) >= 4.0) reduction *= 2;
  return reduction;
}

PixelImage makeBlurredBackground(const PixelImage& photo, const ColorAdjust& adjust,
                                 const BlurBackground& blur, std::int32_t width,
                                 std::int32_t height) {
  PixelImage canvas = PixelImage::allocateUninitialized(width, height);
  // Must come before the divisions by w and h below.
  if (canvas.empty()) return canvas;
  // Everything is laid over opaque black, which is all an empty photo leaves.
  const auto black = WarpedImage::Backdrop::fill(premultiplied(RGBA::black()));
  WarpedImage enlarged;
  const double w = canvas.width();
  const double h = canvas.height();
  const double sigma = blur.radius * h;
  const std::int32_t reduction = blurReduction(sigma);

  if (!photo.empty()) {
    // The small canvas covers the whole canvas, with a border wide enough for the blur to
    // read the photo's extension beyond the canvas edges.
    const std::int32_t smallWidth = std::max<std::int32_t>(1, (width + reduction - 1) / reduction);
    const std::int32_t smallHeight =
        std::max<std::int32_t>(1, (height + reduction - 1) / reduction);
    // Uses the rounded height rather than the reduction, so the blur keeps its proportion to the
    // picture. At 1920 × 1080 with radius 0.05, sigma 54 and reduction 8 give a 240 × 135 canvas,
    // a small sigma of 6.75 and a pad of 23.
    const double smallSigma = sigma * smallHeight / h;
    const auto pad = static_cast<std::int32_t>(std::ceil(3.0 * smallSigma)) + 2;
    const double photoW = photo.width();
    const double photoH = photo.height();
    // The larger ratio leaves no bars: a 4000 × 3000 photo on 1920 × 1080 takes 0.48 and loses 180
    // rows at top and bottom.
    const double cover = std::max(w / photoW, h / photoH);
    const Affine onCanvas = Affine::translation(-photoW / 2, -photoH / 2)
                                .then(Affine::scaling(cover, cover))
                                .then(Affine::translation(w / 2, h / 2));
    const Affine onSmall = onCanvas.then(Affine::scaling(smallWidth / w, smallHeight / h))
                               .then(Affine::translation(pad, pad));

    // Colour is applied to the averaged-down photo: far fewer pixels, the same look.
    const PictureSize size = shrinkSize({photo.width(), photo.height()}, onSmall, 1.0, 1.0);
    const PixelImage shrunk = adjustedImage(areaShrunk(photo, size.width, size.height), adjust);
    // Stretches the shrunk picture back to photo size before applying the photo's map, so its
    // whole-pixel size does not shift the framing.
    const Affine shrunkOnSmall =
        Affine::scaling(photoW / shrunk.width(), photoH / shrunk.height()).then(onSmall);

    PixelImage small = PixelImage::allocate(smallWidth + 2 * pad, smallHeight + 2 * pad);
    WarpedImage(shrunk, shrunkOnSmall, small.width(), small.height(), WarpEdges::extended)
        .drawOver(small, 0, small.height());
    small = gaussianBlurred(small, smallSigma);
    const std::uint16_t keep = weight256(1.0 - blur.dim);
    forEachBand(small.width(), small.height(), [&](std::int32_t y0, std::int32_t y1) {
      for (std::int32_t y = y0; y < y1; ++y) {
        scaleColorRow(small.row(y), small.row(y), small.width(), keep);
        opaqueOverBlackRow(small.row(y), small.width());
      }
    });

    // Removes the border while still in small pixels, then scales; the other order would shift the
    // picture.
    const Affine enlarge =
        Affine::translation(-pad, -pad).then(Affine::scaling(w / smallWidth, h / smallHeight));
    enlarged = WarpedImage(small, enlarge, width, height, WarpEdges::extended);
  }
  // Runs even without a photo, because the canvas starts uninitialised and the backdrop is what
  // fills it.
  forEachBand(width, height,
              [&](std::int32_t y0, std::int32_t y1) { enlarged.drawOver(canvas, y0, y1, black); });
  return canvas;
}

}  // namespace quorvale
