#pragma once

// The building blocks of every output frame: colouring and placing a clip's photo over the
// sequence background, joining two clip layers in a transition, darkening (fades), opacity,
// plain colour fills and the card of an offline photo.
//
// Pictures are premultiplied 8-bit RGBA in sRGB (`PixelImage`). The canvas is W × H pixels;
// the geometry is worked with the origin at the canvas's bottom-left corner and y up and
// flipped once at the pixel rows. Every operation that makes a frame-sized picture returns
// exactly W × H pixels; a side below 1 or above `maximumSide` gives an empty picture (there is
// nothing sensible to draw, and no allocation of an absurd size is attempted). Parameters that
// are not numbers never fail an operation: each says what it takes them as.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/pixel_image.hpp"
#include "core/base/placement_enums.hpp"
#include "core/base/rgba.hpp"
#include "core/model/background.hpp"
#include "core/model/clip.hpp"
#include "core/model/color_adjust.hpp"
#include "core/model/transition.hpp"
#include "core/render/compositor_cache.hpp"

namespace quorvale {

class Compositor {
 public:
  static constexpr std::int64_t mebibyte = std::int64_t{1} << 20;
  // Room for the adjusted photos and blurred backgrounds of a few 1080p clips around the
  // playhead (a transition needs two of each).
  static constexpr std::int64_t defaultCacheBudget = 160 * mebibyte;
  static constexpr std::int32_t maximumSide = 16384;

  // A text picture to be drawn by the text rasterizer; the fields are those of its key.
  struct TextRequest {
    std::string text;
    std::int64_t fontPixels = 0;
    RGBA color = RGBA::white();
    bool backing = false;
    double alignment = 0.5;
    std::int64_t maxWidth = 0;

    bool operator==(const TextRequest&) const = default;
  };
  // Draws a text picture, or gives nothing when it cannot (the frame renderer passes its text
  // rasterizer's cached `image`).
  using TextImage = std::function<std::optional<PixelImage>(const TextRequest&)>;

  explicit Compositor(std::int64_t cacheBudgetBytes = defaultCacheBudget);

  // The colour over the whole canvas.
  static PixelImage solidColor(const RGBA& color, std::int32_t width, std::int32_t height);

  // The picture with exposure, contrast, saturation and then the look applied (the picture
  // itself, shared, for a neutral adjustment). Not cached: `placeClip` keeps its own.
  static PixelImage adjustColor(const PixelImage& image, const ColorAdjust& adjust);

  // Red, green and blue multiplied by the factor, alpha kept: a factor of 1 or more returns
  // the picture itself, one below 0 (or NaN) makes it black.
  static PixelImage dim(const PixelImage& image, double factor);
  // Alpha multiplied by the factor: 1 or more returns the picture itself, below 0 (or NaN)
  // makes it fully transparent.
  static PixelImage opacity(const PixelImage& image, double factor);

  // A clip's layer: the photo coloured with the clip's adjustment, placed by the fit, the
  // clip's framing and its motion at `motionProgress` (0...1; NaN counts as 0), over the
  // background (a colour, or the blurred photo). The coloured photo (averaged down when it
  // is drawn much smaller than its pixels) and the blurred background are made once per
  // photo, adjustment and size and then kept in this compositor's cache, so the frames of a
  // clip after its first cost one resampling of the photo. A placement that is singular or
  // beyond any sensible scale draws no photo, only the background.
  PixelImage placeClip(const PixelImage& photo, const Clip& clip, FitMode fit,
                       const Background& background, double motionProgress, std::int32_t width,
                       std::int32_t height);

  // Two layers joined at `progress` (0 is all outgoing, 1 all incoming; NaN counts as 0).
  // Layers of another size than the canvas are taken as lying on its bottom-left corner and
  // cut to it; an empty layer is transparent.
  static PixelImage transition(const PixelImage& outgoing, const PixelImage& incoming,
                               TransitionKind kind, Direction direction, double progress,
                               std::int32_t width, std::int32_t height);

  // Why a photo is not shown: its file is missing or can't be opened, or it is in place but
  // can't be read (cut short or damaged).
  enum class Unshown { offline, unreadable };

  // What the offline card asks of the text rasterizer: the file name and "Media offline" (or
  // "File can't be read") on the next line (that line alone for an empty name), 5 % of the
  // canvas height (at least 8 pixels), red, centred, wrapping at 90 % of the canvas width.
  static TextRequest offlineCardText(std::string_view fileName, std::int32_t width,
                                     std::int32_t height, Unshown why = Unshown::offline);
  // The card shown in place of a photo that cannot be shown: a dark grey fill with the text
  // centred on it. Without a text image (an empty `textImage`, or one that gives nothing),
  // the plain fill.
  static PixelImage offlineCard(std::string_view fileName, const TextImage& textImage,
                                std::int32_t width, std::int32_t height,
                                Unshown why = Unshown::offline);

  CompositorCache& cache() { return cache_; }

 private:
  static bool drawable(std::int32_t width, std::int32_t height);
  // A canvas of that size whose pixels are all about to be written (not cleared), or an
  // empty picture when a side is out of range.
  static PixelImage newCanvas(std::int32_t width, std::int32_t height);

  // The pictures a clip derives from its photo, taken from the cache and kept there when
  // `kept`, else made afresh.
  PixelImage drawnPhoto(const PixelImage& photo, const ColorAdjust& adjust, std::int32_t width,
                        std::int32_t height, bool kept);
  PixelImage blurredBackground(const PixelImage& photo, const ColorAdjust& adjust,
                               const BlurBackground& blur, std::int32_t width, std::int32_t height,
                               bool kept);

  CompositorCache cache_;
};

}  // namespace quorvale
