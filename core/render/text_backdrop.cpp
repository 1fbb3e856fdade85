/*
 * Composites black boxes, soft shadows and pictures in place onto a premultiplied RGBA target.
 * Everything drawn ends in the same per-pixel blend over what the target already holds, so the
 * order of calls is the stacking order: box and shadow have to come before the picture they lie
 * behind. Shadows and pictures share one clipping loop, which lets them be placed partly or wholly
 * outside the target.
 */
#include "core/render/text_backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace {

std::uint8_t byteOf(double fraction) {
  // Clamping comes before the cast, so an out-of-range fraction saturates instead of wrapping: 1.2
  // gives 255.
  return static_cast<std::uint8_t>(roundedToInt64(clamped(fraction, 0.0, 1.0) * 255.0));
}

// One premultiplied pixel over another.
void over(std::uint8_t* dst, const std::uint8_t* src) {
  const int keep = 255 - src[3];
  // Adding 127 rounds the division to nearest. The sum fits a byte only while no source colour
  // exceeds its alpha: alpha 128 over 255 gives 128 + 127 = 255.
  for (int c = 0; c < 4; ++c)
    dst[c] = static_cast<std::uint8_t>(src[c] + (dst[c] * keep + 127) / 255);
}

// Visits every pixel of `source` placed at (x, y) that lands inside a target of the given
// size, with the target's coordinates.
template <class Visit>
void forOverlap(std::int32_t targetWidth, std::int32_t targetHeight, const PixelImage& source,
                std::int32_t x, std::int32_t y, Visit visit) {
  // The sums are 64-bit so that a position near the 32-bit limits cannot overflow. With x = -3 the
  // loop starts at target column 0 and reads source column 3; without overlap it never runs.
  const std::int64_t x0 = std::max<std::int64_t>(0, x);
  const std::int64_t y0 = std::max<std::int64_t>(0, y);
  const std::int64_t x1 = std::min<std::int64_t>(targetWidth, std::int64_t{x} + source.width());
  const std::int64_t y1 = std::min<std::int64_t>(targetHeight, std::int64_t{y} + source.height());
  for (std::int64_t ty = y0; ty < y1; ++ty) {
    const std::uint8_t* src = source.row(static_cast<std::int32_t>(ty - y));
    for (std::int64_t tx = x0; tx < x1; ++tx)
      visit(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty),
            src + (tx - x) * PixelImage::bytesPerPixel);
  }
}

std::uint8_t* pixelAt(PixelImage& image, std::int32_t x, std::int32_t y) {
  return image.row(y) + static_cast<std::size_t>(x) * PixelImage::bytesPerPixel;
}

}  // namespace

void fillRoundedBox(PixelImage& target, double radius, double alpha) {
  const double w = target.width();
  const double h = target.height();
  // At most half the shorter side, so opposite corners cannot overlap.
  const double r = clamped(radius, 0.0, std::min(w, h) / 2);
  const std::uint8_t solid[4] = {0, 0, 0, byteOf(alpha)};
  for (std::int32_t y = 0; y < target.height(); ++y) {
    std::uint8_t* row = target.row(y);
    const double py = y + 0.5;
    // Distance from the pixel's centre to the inner rectangle along this axis, zero between the
    // two corner bands.
    const double dy = std::max({r - py, 0.0, py - (h - r)});
    for (std::int32_t x = 0; x < target.width(); ++x) {
      std::uint8_t* pixel = row + static_cast<std::size_t>(x) * PixelImage::bytesPerPixel;
      const double px = x + 0.5;
      const double dx = std::max({r - px, 0.0, px - (w - r)});
      if (dx == 0 || dy == 0) {
        over(pixel, solid);
        continue;
      }
      // In a corner, the distance from the inner rectangle gives the edge pixels' coverage.
      const double coverage = clamped(r - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
      // With r = 10, pixel (2, 3) has dx 7.5 and dy 6.5, a distance of about 9.92, so its coverage
      // is about 0.58. Alpha is clamped before the product so that an excessive value cannot
      // harden the edge.
      const std::uint8_t edge[4] = {0, 0, 0, byteOf(clamped(alpha, 0.0, 1.0) * coverage)};
      over(pixel, edge);
    }
  }
}

void castShadow(PixelImage& target, const PixelImage& source, std::int32_t x, std::int32_t y,
                std::int32_t drop, double sigma, double alpha) {
  if (target.empty() || source.empty()) return;
  cv::Mat coverage(target.height(), target.width(), CV_32F, cv::Scalar(0));
  // Added in 64 bits and clamped, so a huge drop moves the shadow out of the target rather than
  // wrapping round.
  const auto shadowY = static_cast<std::int32_t>(
      clamped<std::int64_t>(std::int64_t{y} + drop, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max()));
  forOverlap(target.width(), target.height(), source, x, shadowY,
             [&](std::int32_t tx, std::int32_t ty, const std::uint8_t* src) {
               // Only the source's alpha is read; its colours have no effect on the shadow.
               coverage.at<float>(ty, tx) = static_cast<float>(src[3]) / 255.0F;
             });
  // A zero kernel size makes OpenCV derive it from sigma, which must then be positive; otherwise
  // the shadow stays sharp.
  if (sigma > 0)
    cv::GaussianBlur(coverage, coverage, cv::Size(0, 0), sigma, sigma, cv::BORDER_CONSTANT);
  const double a = clamped(alpha, 0.0, 1.0);
  for (std::int32_t ty = 0; ty < target.height(); ++ty) {
    std::uint8_t* row = target.row(ty);
    const float* shade = coverage.ptr<float>(ty);
    for (std::int32_t tx = 0; tx < target.width(); ++tx) {
      const std::uint8_t pixel[4] = {0, 0, 0, byteOf(a * shade[tx])};
      over(row + static_cast<std::size_t>(tx) * PixelImage::bytesPerPixel, pixel);
    }
  }
}

void drawOver(PixelImage& target, const PixelImage& source, std::int32_t x, std::int32_t y) {
  if (target.empty() || source.empty()) return;
  forOverlap(target.width(), target.height(), source, x, y,
             [&](std::int32_t tx, std::int32_t ty, const std::uint8_t* src) {
               over(pixelAt(target, tx, ty), src);
             });
}

}  // namespace quorvale
