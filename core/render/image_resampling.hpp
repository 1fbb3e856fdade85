#pragma once

// Resampling premultiplied pictures: area-averaged shrinking, Gaussian blur, and drawing a
// picture through an affine placement with bilinear sampling. Positions stay real numbers
// down to the sampler's sub-pixel steps, so a slowly moving picture glides.

#include <array>
#include <cstdint>
#include <optional>

#include "core/base/pixel_image.hpp"
#include "core/render/affine.hpp"
#include "core/render/pixel_loops.hpp"

namespace quorvale {

// The picture averaged down to width × height (each output pixel the mean of the area it
// covers). Sides below 1, or not smaller than the picture's, give a plain copy of the input
// (shared, not duplicated).
PixelImage areaShrunk(const PixelImage& image, std::int32_t width, std::int32_t height);

// The picture brought to width × height: averaged down along a side that shrinks, sampled
// bilinearly along one that grows. Sides below 1 give the picture itself.
PixelImage resizedImage(const PixelImage& image, std::int32_t width, std::int32_t height);

// The picture blurred by a Gaussian of `sigma` pixels, its edge pixels extended outwards.
// A sigma that is not above 0 (NaN included) returns the picture itself.
PixelImage gaussianBlurred(const PixelImage& image, double sigma);

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const PictureSize&) const = default;
};

// Bilinear sampling turns soft and then aliased when a picture is drawn much smaller than its
// pixels, so it is first averaged down. Given a placement and how much smaller (`least`) and
// larger (`most`) than now the placement becomes while its clip plays (a motion's zoom), the
// size to average the picture to: each axis whose smallest scale is below 0.75 is shrunk to
// its largest scale (never enlarged), so the drawn scale stays within about 0.75...1 and one
// shrunk copy serves the whole clip. The picture's own size when nothing needs shrinking.
PictureSize shrinkSize(PictureSize image, const Affine& placement, double least, double most);

// How sampling treats the area outside the picture: transparent, or its edge pixels extended
// without limit (so a blur or a fill has no dark border).
enum class WarpEdges { transparent, extended };

// A picture drawn onto a canvas through an affine placement, prepared once and then drawn
// band by band. Over transparent surroundings, a picture whose sides stay parallel to the
// canvas's (any scale, flips, quarter turns) is sampled with its edge pixels extended and
// then cut to the exact area it covers, so its edges are as sharp as its position allows and
// a picture that exactly covers the canvas is opaque to the last pixel; other turns fade
// their edges over a pixel through the sampler. A placement that only moves the picture (scale 1,
// no turn, to within a thousandth of a pixel across it) is sampled by a loop of our own that mixes
// neighbouring pixels, which is exact for whole-pixel moves and much cheaper than a general warp.
// The placement maps the picture's pixel space (origin at its bottom-left corner, y up, one unit
// per pixel) to the canvas's (the same). A placement that is singular, not finite, or so extreme
// that it reaches beyond the sampler's coordinate range draws nothing; so does an empty picture or
// canvas.
class WarpedImage {
 public:
  // What the picture is drawn over: what the canvas already holds, a picture of the canvas's
  // size, or one colour. Over another picture or a colour, every pixel of the drawn rows is
  // written, so the canvas needs no filling first.
  struct Backdrop {
    const PixelImage* image = nullptr;
    std::optional<PremultipliedPixel> color;

    static Backdrop canvas() { return {}; }
    static Backdrop picture(const PixelImage& image) { return {&image, std::nullopt}; }
    static Backdrop fill(PremultipliedPixel color) { return {nullptr, color}; }
  };

  WarpedImage() = default;
  WarpedImage(const PixelImage& source, const Affine& placement, std::int32_t canvasWidth,
              std::int32_t canvasHeight, WarpEdges edges);

  bool drawsNothing() const { return source_.empty() || left_ >= right_ || top_ >= bottom_; }

  // Draws the picture over the backdrop into canvas rows firstRow..<endRow (counted from the
  // top) of `canvas`, which must have the canvas size this was made for (as must a backdrop
  // picture). Safe to call from several threads at once for disjoint rows.
  void drawOver(PixelImage& canvas, std::int32_t firstRow, std::int32_t endRow,
                const Backdrop& backdrop = Backdrop::canvas()) const;

 private:
  // The picture's pixels of canvas columns left_..<right_ in `rows` rows from `firstRow`,
  // into `out` (rows of (right_ − left_) pixels).
  void sampleRows(std::uint8_t* out, std::int32_t firstRow, std::int32_t rows) const;
  void sampleMovedRow(std::uint8_t* out, std::int32_t row) const;
  // Scales the sampled pixels of one canvas row by the share of each pixel the picture covers.
  void cutToCover(std::uint8_t* out, std::int32_t row) const;

  PixelImage source_;
  // From a canvas pixel (top-down, pixel centres on whole numbers) to a pixel of the source
  // region below, in the row order an image warp takes.
  std::array<double, 6> inverse_{};
  // The source region the canvas reaches, in source pixels from its top-left corner.
  std::int32_t regionX_ = 0, regionY_ = 0, regionWidth_ = 0, regionHeight_ = 0;
  // The canvas rectangle the picture touches, top-down.
  std::int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  std::int32_t canvasWidth_ = 0, canvasHeight_ = 0;
  WarpEdges edges_ = WarpEdges::transparent;
  // A pure move: canvas pixel (x, y) samples the source at (x + moveX_ + fractionX_ / 256,
  // y + moveY_ + fractionY_ / 256).
  bool moved_ = false;
  // Cut to the covered area: the picture's rectangle in canvas pixels, top-down.
  bool cut_ = false;
  double coverLeft_ = 0, coverTop_ = 0, coverRight_ = 0, coverBottom_ = 0;
  std::int32_t moveX_ = 0, moveY_ = 0;
  std::uint16_t fractionX_ = 0, fractionY_ = 0;
};

}  // namespace quorvale
