/*
 * Builds the pictures a frame is made of: solid fills, dimmed or faded copies, a clip's photo
 * placed over its background, and the card shown when a photo can't be. placeClip does the main
 * work: it gets a shrunk and coloured copy of the photo, warps it into place and draws it over a
 * blur or a plain fill. Those copies and blurred backdrops go through cache_ when the clip has
 * more than one frame. Canvases start uninitialised, so whoever asks for one has to write all of
 * its pixels.
 */
#include "core/render/compositor.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/base/numeric.hpp"
#include "core/render/blurred_background.hpp"
#include "core/render/color_table.hpp"
#include "core/render/image_resampling.hpp"
#include "core/render/motion_state.hpp"
#include "core/render/pixel_loops.hpp"
#include "core/render/placement_geometry.hpp"

namespace quorvale {

namespace {

constexpr std::size_t bytesOf(std::int32_t pixels) {
  return static_cast<std::size_t>(pixels) * PixelImage::bytesPerPixel;
}

// Draws `source` with its top-left corner on pixel (x, y) of the target, cut to the target.
void drawAt(PixelImage& target, const PixelImage& source, std::int64_t x, std::int64_t y) {
  // The corner may be negative. A source 10 wide at x = −3 gives left 0 and right 7, so seven
  // pixels are drawn starting at source column 3. The sums are 64-bit so that a far-off corner
  // can't overflow.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t right = std::min<std::int64_t>(x + source.width(), target.width());
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t bottom = std::min<std::int64_t>(y + source.height(), target.height());
  // Covers a source wholly outside the target as well as an empty one; past this point the
  // narrowing casts hold values within the target.
  if (left >= right || top >= bottom) return;
  for (std::int64_t row = top; row < bottom; ++row)
    overRow(target.row(static_cast<std::int32_t>(row)) + bytesOf(static_cast<std::int32_t>(left)),
            source.row(static_cast<std::int32_t>(row - y)) +
                bytesOf(static_cast<std::int32_t>(left - x)),
            static_cast<std::int32_t>(right - left));
}

// The picture with every row passed through `rowOp(dst, src, count)` into a new picture.
template <class RowOp>
PixelImage mapRows(const PixelImage& image, const RowOp& rowOp) {
  PixelImage out = PixelImage::allocateUninitialized(image.width(), image.height());
  forEachBand(image.width(), image.height(), [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y) rowOp(out.row(y), image.row(y), image.width());
  });
  return out;
}

}  // namespace

Compositor::Compositor(std::int64_t cacheBudgetBytes) : cache_(cacheBudgetBytes) {}

bool Compositor::drawable(std::int32_t width, std::int32_t height) {
  return width >= 1 && height >= 1 && width <= maximumSide && height <= maximumSide;
}

PixelImage Compositor::newCanvas(std::int32_t width, std::int32_t height) {
  // An undrawable size gives an empty picture, not an error, so callers test for empty().
  if (!drawable(width, height)) return {};
  try {
    return PixelImage::allocateUninitialized(width, height);
  } catch (const std::bad_alloc&) {
    return {};  // a frame too large for the memory left: nothing to draw into
  }
}

PixelImage Compositor::solidColor(const RGBA& color, std::int32_t width, std::int32_t height) {
  PixelImage canvas = newCanvas(width, height);
  const PremultipliedPixel pixel = premultiplied(color);
  forEachBand(canvas.width(), canvas.height(), [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y) fillRow(canvas.row(y), canvas.width(), pixel);
  });
  return canvas;
}

PixelImage Compositor::adjustColor(const PixelImage& image, const ColorAdjust& adjust) {
  return adjustedImage(image, adjust);
}

PixelImage Compositor::dim(const PixelImage& image, double factor) {
  // At 1 or more there is nothing to darken, and the same picture is returned without allocating.
  if (factor >= 1.0 || image.empty()) return image;
  const std::uint16_t keep = weight256(factor);
  return mapRows(image, [&](std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    scaleColorRow(dst, src, count, keep);
  });
}

PixelImage Compositor::opacity(const PixelImage& image, double factor) {
  if (factor >= 1.0 || image.empty()) return image;
  const std::uint16_t keep = weight256(factor);
  return mapRows(image, [&](std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    // Works like dim except for the row operation: scaleRow here, scaleColorRow there.
    scaleRow(dst, src, count, keep);
  });
}

PixelImage Compositor::drawnPhoto(const PixelImage& photo, const ColorAdjust& adjust,
                                  std::int32_t width, std::int32_t height, bool kept) {
  // Nothing to shrink or colour, so the photo itself is returned and takes no room in the cache.
  if (adjust.isIdentity() && width == photo.width() && height == photo.height()) return photo;
  // Shrinks before colouring, so the table runs over the smaller picture. Swapping the two would
  // cost more and change the pixels slightly, as the colouring is not linear.
  const auto make = [&] { return adjustedImage(areaShrunk(photo, width, height), adjust); };
  if (!kept) return make();
  // The key has to name everything `make` depends on: the photo by identity, the adjustment and
  // the size. An input added to `make` but not here would let a picture made for other settings be
  // returned.
  const CompositorCache::Key key{.kind = CompositorCache::Key::Kind::photo,
                                 .source = photo.identity(),
                                 .adjust = adjust,
                                 .width = width,
                                 .height = height};
  return cache_.image(key, photo, make);
}

PixelImage Compositor::blurredBackground(const PixelImage& photo, const ColorAdjust& adjust,
                                         const BlurBackground& blur, std::int32_t width,
                                         std::int32_t height, bool kept) {
  const auto make = [&] { return makeBlurredBackground(photo, adjust, blur, width, height); };
  if (!kept) return make();
  // Adds the blur's radius and dim to the photo, adjustment and size, since each of them changes
  // the result. The kind keeps it apart from a drawn photo of the same source and size.
  const CompositorCache::Key key{.kind = CompositorCache::Key::Kind::blurredBackground,
                                 .source = photo.identity(),
                                 .adjust = adjust,
                                 .width = width,
                                 .height = height,
                                 .radius = blur.radius,
                                 .dim = blur.dim};
  return cache_.image(key, photo, make);
}

PixelImage Compositor::placeClip(const PixelImage& photo, const Clip& clip, FitMode fit,
                                 const Background& background, double motionProgress,
                                 std::int32_t width, std::int32_t height) {
  PixelImage layer = newCanvas(width, height);
  if (layer.empty()) return layer;
  // A clip of one frame, a timelapse's, draws its pictures once: kept, they would only crowd
  // out the pictures of longer clips.
  const bool kept = clip.durationFrames > 1;

  // Stays default-constructed when the photo is empty or its placement is unusable. It is still
  // drawn below, so the layer gets its background either way.
  WarpedImage placed;
  if (!photo.empty()) {
    const double photoW = photo.width();
    const double photoH = photo.height();
    const MotionState motion = MotionState::make(clip.motion.preset, clip.motion.easing,
                                                 clip.motion.amount, motionProgress);
    const Affine placement = PlacementGeometry::transform(
        fit, clip.transform, {photoW, photoH},
        {static_cast<double>(width), static_cast<double>(height)}, motion);
    const double determinant = placement.determinant();
    // A zero determinant means the picture is squashed to a line or a point and the transform has
    // no inverse; infinities and NaN are turned away too.
    if (determinant != 0.0 && std::isfinite(determinant)) {
      // The zoom runs between 1 and the headroom over the clip, so one averaged-down copy
      // sized for the largest zoom serves every frame.
      const double zoom = std::isfinite(motion.zoom) && motion.zoom > 0.0 ? motion.zoom : 1.0;
      const double headroom =
          PlacementGeometry::motionHeadroom(clip.motion.preset, clip.motion.amount);
      // The placement already contains this frame's zoom, so 1 / zoom takes it back to zoom 1 and
      // headroom / zoom takes it to the largest. At zoom 1.1 and headroom 1.2 the factors are 0.91
      // and 1.09. Dividing the zoom out keeps the size, and with it the cache key, steady while
      // the clip moves.
      const PictureSize size =
          shrinkSize({photo.width(), photo.height()}, placement, 1.0 / zoom, headroom / zoom);
      const PixelImage drawn = drawnPhoto(photo, clip.adjust, size.width, size.height, kept);
      // The placement expects photo coordinates, so the shrunk copy is first scaled back up: 4000
      // pixels drawn at 1000 scale by 4. Each axis has its own factor because the rounded sizes
      // need not keep the exact proportions.
      if (!drawn.empty())
        placed = WarpedImage(
            drawn, Affine::scaling(photoW / drawn.width(), photoH / drawn.height()).then(placement),
            width, height, WarpEdges::transparent);
    }
  }

  PixelImage backdrop;
  // Black remains the fill when the background is neither a blur nor a colour, and also when a
  // blur yields no usable picture.
  PremultipliedPixel fill = premultiplied(RGBA::black());
  if (const BlurBackground* blur = background.blurValue())
    backdrop = blurredBackground(photo, clip.adjust, *blur, width, height, kept);
  else if (const RGBA* color = background.colorValue())
    fill = premultiplied(*color);
  // The backdrop is used only at exactly the canvas size; an empty or differently sized one falls
  // back to the plain fill.
  const WarpedImage::Backdrop under = backdrop.width() == width && backdrop.height() == height
                                          ? WarpedImage::Backdrop::picture(backdrop)
                                          : WarpedImage::Backdrop::fill(fill);
  forEachBand(width, height,
              [&](std::int32_t y0, std::int32_t y1) { placed.drawOver(layer, y0, y1, under); });
  return layer;
}

Compositor::TextRequest Compositor::offlineCardText(std::string_view fileName, std::int32_t width,
                                                    std::int32_t height, Unshown why) {
  const std::string_view reason =
      why == Unshown::unreadable ? "File can't be read" : "Media offline";
  TextRequest request;
  // The reason goes on a line below the file name, or stands alone when there is no name.
  request.text =
      fileName.empty() ? std::string(reason) : std::string(fileName) + "\n" + std::string(reason);
  // Five per cent of the height but never below 8: 1080 gives 54, while 100 would give 5 and is
  // raised to 8.
  request.fontPixels = std::max<std::int64_t>(8, roundedToInt64(0.05 * height));
  request.color = RGBA(229.0 / 255.0, 83.0 / 255.0, 75.0 / 255.0, 1.0);
  request.backing = false;
  request.alignment = 0.5;
  // A negative width counts as 0, and the cast drops the fraction: 1920 gives 1728.
  request.maxWidth = static_cast<std::int64_t>(0.9 * std::max(width, 0));
  return request;
}

PixelImage Compositor::offlineCard(std::string_view fileName, const TextImage& textImage,
                                   std::int32_t width, std::int32_t height, Unshown why) {
  PixelImage card = solidColor(RGBA(42.0 / 255.0, 42.0 / 255.0, 46.0 / 255.0, 1.0), width, height);
  // Without a canvas or a way to draw text the plain card is the answer; the same holds below when
  // the text comes back missing or empty.
  if (card.empty() || !textImage) return card;
  const std::optional<PixelImage> text = textImage(offlineCardText(fileName, width, height, why));
  if (!text || text->empty()) return card;
  // Centred on whole pixels, so the text stays crisp. The vertical position is rounded in
  // the canvas's y-up space and then turned into a row from the top.
  const std::int64_t x = roundedToInt64((width - text->width()) / 2.0);
  // The y-up rounding shows when the gap is odd. For height 101 and text 20 high the gap is 40.5;
  // if that rounds to 41, the text starts at row 101 − 41 − 20 = 40, not 41.
  const std::int64_t bottomUp = roundedToInt64((height - text->height()) / 2.0);
  // Text larger than the card gives a negative offset, and drawAt then cuts it to the card.
  drawAt(card, *text, x, height - bottomUp - text->height());
  return card;
}

}  // namespace quorvale
