#include "core/render/image_resampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/render/area_average.hpp"
#include "core/render/pixel_loops.hpp"
#include "core/render/placement_geometry.hpp"

namespace quorvale {

namespace {

// The sampler works in fixed point with 10 fractional bits in 32-bit integers and keeps
// source coordinates in 16 bits: coordinates stay well inside both ranges.
constexpr double coordinateLimit = 262144.0;
constexpr std::int32_t regionLimit = 32000;

cv::Mat matOf(const PixelImage& image) {
  // OpenCV takes a mutable pointer; sources are only read.
  return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<std::uint8_t*>(image.data()),
                 image.stride());
}

constexpr std::size_t bytesOf(std::int32_t pixels) {
  return static_cast<std::size_t>(std::max(pixels, 0)) * PixelImage::bytesPerPixel;
}

std::int32_t clampedIndex(double v, std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int32_t>(clamped(v, static_cast<double>(lo), static_cast<double>(hi)));
}

struct Bounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool finite = false;
};

Bounds boundsOf(const Affine& map, double x0, double y0, double x1, double y1) {
  const Point corners[] = {map.apply({x0, y0}), map.apply({x1, y0}), map.apply({x0, y1}),
                           map.apply({x1, y1})};
  Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y, true};
  for (const Point& p : corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    b.minX = std::min(b.minX, p.x);
    b.maxX = std::max(b.maxX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

std::int32_t shrunkSide(std::int32_t side, double smallest, double largest) {
  if (!(smallest < 0.75)) return side;
  const double target = std::min(1.0, largest) * side;
  if (!(target < side)) return side;
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, roundedToInt64(target)));
}

// The picture resampled to width × height by OpenCV (the picture itself should it refuse).
PixelImage resampled(const PixelImage& image, std::int32_t width, std::int32_t height,
                     int interpolation) {
  PixelImage out = PixelImage::allocateUninitialized(width, height);
  try {
    cv::Mat target = matOf(out);
    cv::resize(matOf(image), target, target.size(), 0, 0, interpolation);
  } catch (const cv::Exception&) {
    return image;
  }
  return out;
}

}  // namespace

PixelImage areaShrunk(const PixelImage& image, std::int32_t width, std::int32_t height) {
  if (image.empty() || width < 1 || height < 1) return image;
  if (width >= image.width() && height >= image.height()) return image;
  width = std::min(width, image.width());
  height = std::min(height, image.height());
  // Our own averaging is the fast path for the steps photos take to their drawn size; the
  // general resize takes the rare deeper ones (a large photo drawn tiny).
  if (image.width() <= width * largestStep && image.height() <= height * largestStep)
    return areaAveraged(image, width, height);
  return resampled(image, width, height, cv::INTER_AREA);
}

PixelImage resizedImage(const PixelImage& image, std::int32_t width, std::int32_t height) {
  if (image.empty() || width < 1 || height < 1) return image;
  if (width == image.width() && height == image.height()) return image;
  // Area averaging first where a side shrinks, so the bilinear pass only ever enlarges.
  const PixelImage shrunk =
      areaShrunk(image, std::min(width, image.width()), std::min(height, image.height()));
  if (shrunk.width() == width && shrunk.height() == height) return shrunk;
  return resampled(shrunk, width, height, cv::INTER_LINEAR);
}

PixelImage gaussianBlurred(const PixelImage& image, double sigma) {
  if (image.empty() || !(sigma > 0.0) || !std::isfinite(sigma)) return image;
  PixelImage out = PixelImage::allocateUninitialized(image.width(), image.height());
  try {
    cv::Mat target = matOf(out);
    cv::GaussianBlur(matOf(image), target, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
  } catch (const cv::Exception&) {
    return image;
  }
  return out;
}

PictureSize shrinkSize(PictureSize image, const Affine& placement, double least, double most) {
  if (image.width < 1 || image.height < 1 || !placement.isFinite()) return image;
  if (!(least > 0.0) || !std::isfinite(least)) least = 1.0;
  if (!(most > 0.0) || !std::isfinite(most)) most = 1.0;
  // How much each of the picture's axes is stretched, whatever the rotation or flips.
  const double scaleX = std::hypot(placement.xx, placement.yx);
  const double scaleY = std::hypot(placement.xy, placement.yy);
  return {shrunkSide(image.width, scaleX * least, scaleX * most),
          shrunkSide(image.height, scaleY * least, scaleY * most)};
}

WarpedImage::WarpedImage(const PixelImage& source, const Affine& placement,
                         std::int32_t canvasWidth, std::int32_t canvasHeight, WarpEdges edges)
    : canvasWidth_(canvasWidth), canvasHeight_(canvasHeight), edges_(edges) {
  if (source.empty() || canvasWidth < 1 || canvasHeight < 1) return;
  const Affine forward = PlacementGeometry::warpMatrix(placement, source.height(), canvasHeight);
  const std::optional<Affine> inverse = forward.inverted();
  if (!inverse) return;
  const double w = source.width();
  const double h = source.height();

  // The canvas pixels that any source pixel reaches: bilinear sampling gives weight to
  // positions up to one pixel outside the source's pixel centres.
  std::int32_t left = 0, top = 0, right = canvasWidth, bottom = canvasHeight;
  if (edges == WarpEdges::transparent) {
    const Bounds reach = boundsOf(forward, -1.0, -1.0, w, h);
    if (!reach.finite) return;
    left = clampedIndex(std::floor(reach.minX), 0, canvasWidth);
    right = clampedIndex(std::ceil(reach.maxX) + 1.0, 0, canvasWidth);
    top = clampedIndex(std::floor(reach.minY), 0, canvasHeight);
    bottom = clampedIndex(std::ceil(reach.maxY) + 1.0, 0, canvasHeight);
    if (left >= right || top >= bottom) return;
  }

  // The source region those canvas pixels sample, with a pixel to spare for the filter.
  const Bounds region = boundsOf(*inverse, left, top, right - 1, bottom - 1);
  if (!region.finite || std::abs(region.minX) > coordinateLimit ||
      std::abs(region.maxX) > coordinateLimit || std::abs(region.minY) > coordinateLimit ||
      std::abs(region.maxY) > coordinateLimit)
    return;
  const std::int32_t width = source.width();
  const std::int32_t height = source.height();
  const std::int32_t x0 = clampedIndex(std::floor(region.minX) - 1.0, 0, width - 1);
  const std::int32_t x1 = clampedIndex(std::ceil(region.maxX) + 2.0, x0 + 1, width);
  const std::int32_t y0 = clampedIndex(std::floor(region.minY) - 1.0, 0, height - 1);
  const std::int32_t y1 = clampedIndex(std::ceil(region.maxY) + 2.0, y0 + 1, height);
  if (x1 - x0 > regionLimit || y1 - y0 > regionLimit) return;

  // A move alone: within a thousandth of a pixel of scale 1 over the whole picture.
  constexpr double tolerance = 1e-3;
  if (std::abs(forward.xx - 1.0) * w <= tolerance && std::abs(forward.yy - 1.0) * h <= tolerance &&
      std::abs(forward.xy) * h <= tolerance && std::abs(forward.yx) * w <= tolerance) {
    const auto split = [](double offset, std::int32_t& whole, std::uint16_t& fraction) {
      double floor = std::floor(offset);
      auto steps = static_cast<std::int32_t>(std::lround((offset - floor) * 256.0));
      if (steps == 256) {
        floor += 1.0;
        steps = 0;
      }
      whole = static_cast<std::int32_t>(floor);
      fraction = static_cast<std::uint16_t>(steps);
    };
    moved_ = true;
    split(-forward.x0, moveX_, fractionX_);
    split(-forward.y0, moveY_, fractionY_);
  }

  // Sides parallel to the canvas's: sampled with extended edges and cut to the covered area.
  const double largest = std::max(
      {std::abs(forward.xx), std::abs(forward.xy), std::abs(forward.yx), std::abs(forward.yy)});
  const double flat = largest * 1e-12;
  const bool parallel = (std::abs(forward.xy) <= flat && std::abs(forward.yx) <= flat) ||
                        (std::abs(forward.xx) <= flat && std::abs(forward.yy) <= flat);
  if (edges == WarpEdges::transparent && parallel && !moved_) {
    // Pixel centres sit on whole numbers: the picture's area runs half a pixel beyond its
    // outer centres, and canvas pixel x covers x...x + 1.
    const Bounds cover = boundsOf(forward, -0.5, -0.5, w - 0.5, h - 0.5);
    cut_ = true;
    coverLeft_ = cover.minX + 0.5;
    coverRight_ = cover.maxX + 0.5;
    coverTop_ = cover.minY + 0.5;
    coverBottom_ = cover.maxY + 0.5;
  }

  source_ = source;
  inverse_ = inverse->then(Affine::translation(-x0, -y0)).rows();
  regionX_ = x0;
  regionY_ = y0;
  regionWidth_ = x1 - x0;
  regionHeight_ = y1 - y0;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void WarpedImage::sampleRows(std::uint8_t* out, std::int32_t firstRow, std::int32_t rows) const {
  const std::size_t rowBytes = bytesOf(right_ - left_);
  if (moved_) {
    for (std::int32_t v = 0; v < rows; ++v) sampleMovedRow(out + rowBytes * v, firstRow + v);
    return;
  }
  try {
    const cv::Mat region =
        matOf(source_)(cv::Rect(regionX_, regionY_, regionWidth_, regionHeight_));
    const Affine inverse{inverse_[0], inverse_[1], inverse_[2],
                         inverse_[3], inverse_[4], inverse_[5]};
    cv::Mat band(rows, right_ - left_, CV_8UC4, out, rowBytes);
    // Band pixel (u, v) is canvas pixel (left + u, firstRow + v).
    std::array<double, 6> m = Affine::translation(left_, firstRow).then(inverse).rows();
    const cv::Mat matrix(2, 3, CV_64F, m.data());
    const int border =
        edges_ == WarpEdges::extended || cut_ ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT;
    cv::warpAffine(region, band, matrix, band.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   border, cv::Scalar::all(0));
    if (cut_)
      for (std::int32_t v = 0; v < rows; ++v) cutToCover(out + rowBytes * v, firstRow + v);
  } catch (const cv::Exception&) {
    // The sampler refused its arguments: these rows show nothing of the picture.
    std::memset(out, 0, rowBytes * static_cast<std::size_t>(rows));
  }
}

void WarpedImage::cutToCover(std::uint8_t* out, std::int32_t y) const {
  const auto share = [](std::int32_t i, double lo, double hi) {
    return std::clamp(std::min(i + 1.0, hi) - std::max(static_cast<double>(i), lo), 0.0, 1.0);
  };
  const double rowShare = share(y, coverTop_, coverBottom_);
  const std::int32_t columns = right_ - left_;
  if (rowShare <= 0.0) {
    std::memset(out, 0, bytesOf(columns));
    return;
  }
  // Columns wholly inside keep the row's share; the few at and beyond the sides their own.
  const auto inside = [&](double edge, bool up) {
    const double v = up ? std::ceil(edge) : std::floor(edge);
    return static_cast<std::int32_t>(
        clamped(v, static_cast<double>(left_), static_cast<double>(right_)));
  };
  const std::int32_t first = inside(coverLeft_, true);
  const std::int32_t end = std::max(first, inside(coverRight_, false));
  const std::uint16_t rowWeight = weight256(rowShare);
  if (rowWeight < 256 && first < end)
    scaleRow(out + bytesOf(first - left_), out + bytesOf(first - left_), end - first, rowWeight);
  for (std::int32_t x = left_; x < right_; ++x) {
    if (x == first) x = end;
    if (x >= right_) break;
    std::uint8_t* pixel = out + bytesOf(x - left_);
    scaleRow(pixel, pixel, 1, weight256(rowShare * share(x, coverLeft_, coverRight_)));
  }
}

void WarpedImage::sampleMovedRow(std::uint8_t* out, std::int32_t y) const {
  const std::int32_t width = source_.width();
  const std::int32_t height = source_.height();
  const std::int32_t columns = right_ - left_;
  const bool extended = edges_ == WarpEdges::extended;
  const auto sourceRow = [&](std::int64_t row) -> const std::uint8_t* {
    if (extended)
      return source_.row(static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, height - 1)));
    return row >= 0 && row < height ? source_.row(static_cast<std::int32_t>(row)) : nullptr;
  };
  const std::uint8_t* upper = sourceRow(std::int64_t{y} + moveY_);
  const std::uint8_t* lower = sourceRow(std::int64_t{y} + moveY_ + 1);
  if (!upper && !lower) {
    std::memset(out, 0, bytesOf(columns));
    return;
  }

  // The source row mixed vertically, with a pixel on either side: transparent, or the edge
  // pixel repeated.
  thread_local std::vector<std::uint8_t> padded;
  padded.resize(bytesOf(width + 2));
  std::uint8_t* row = padded.data() + PixelImage::bytesPerPixel;
  if (upper && (fractionY_ == 0 || lower == upper))
    std::memcpy(row, upper, bytesOf(width));
  else if (upper && lower)
    mixRows(row, upper, lower, width, fractionY_);
  else if (upper)
    scaleRow(row, upper, width, static_cast<std::uint16_t>(256 - fractionY_));
  else
    scaleRow(row, lower, width, fractionY_);
  PremultipliedPixel before{}, after{};
  if (extended) {
    std::memcpy(before.data(), row, before.size());
    std::memcpy(after.data(), row + bytesOf(width - 1), after.size());
  }
  std::memcpy(padded.data(), before.data(), before.size());
  std::memcpy(row + bytesOf(width), after.data(), after.size());

  // Canvas column x reads padded pixels x + moveX_ + 1 and the one after it; the columns
  // first..<end keep both inside the padded row. Beyond them lies the outside of the source.
  const std::int32_t first =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(-std::int64_t{moveX_} - 1, left_, right_));
  const std::int32_t end = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{width} - moveX_, first, right_));
  fillRow(out, first - left_, before);
  if (first < end) {
    const std::uint8_t* from = padded.data() + bytesOf(first + moveX_ + 1);
    if (fractionX_ == 0)
      std::memcpy(out + bytesOf(first - left_), from, bytesOf(end - first));
    else
      mixRows(out + bytesOf(first - left_), from, from + PixelImage::bytesPerPixel, end - first,
              fractionX_);
  }
  fillRow(out + bytesOf(end - left_), right_ - end, after);
}

void WarpedImage::drawOver(PixelImage& canvas, std::int32_t firstRow, std::int32_t endRow,
                           const Backdrop& backdrop) const {
  // A picture that draws nothing still lays down the backdrop, whatever the canvas.
  if (!drawsNothing() && (canvas.width() != canvasWidth_ || canvas.height() != canvasHeight_))
    return;
  const std::int32_t canvasWidth = canvas.width();
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, canvas.height());
  if (backdrop.image &&
      (backdrop.image->width() != canvas.width() || backdrop.image->height() != canvas.height()))
    return;
  const bool ownBackdrop = !backdrop.image && !backdrop.color;

  thread_local std::vector<std::uint8_t> filled;
  if (backdrop.color) {
    filled.resize(bytesOf(canvasWidth));
    fillRow(filled.data(), canvasWidth, *backdrop.color);
  }
  const auto under = [&](std::int32_t y) -> const std::uint8_t* {
    if (backdrop.image) return backdrop.image->row(y);
    if (backdrop.color) return filled.data();
    return canvas.row(y);
  };
  const auto copyBackdrop = [&](std::int32_t y, std::int32_t from, std::int32_t to) {
    if (!ownBackdrop && from < to)
      std::memcpy(canvas.row(y) + bytesOf(from), under(y) + bytesOf(from), bytesOf(to - from));
  };

  const std::int32_t drawnFirst = drawsNothing() ? endRow : std::clamp(top_, firstRow, endRow);
  const std::int32_t drawnEnd = drawsNothing() ? endRow : std::clamp(bottom_, drawnFirst, endRow);
  for (std::int32_t y = firstRow; y < drawnFirst; ++y) copyBackdrop(y, 0, canvasWidth);
  for (std::int32_t y = drawnEnd; y < endRow; ++y) copyBackdrop(y, 0, canvasWidth);
  if (drawnFirst >= drawnEnd) return;

  const std::int32_t columns = right_ - left_;
  const std::int32_t chunk = bandRows(columns);
  const std::size_t rowBytes = bytesOf(columns);
  thread_local std::vector<std::uint8_t> scratch;
  const std::size_t needed =
      rowBytes * static_cast<std::size_t>(std::min(chunk, drawnEnd - drawnFirst));
  if (scratch.size() < needed) scratch.resize(needed);

  for (std::int32_t y = drawnFirst; y < drawnEnd; y += chunk) {
    const std::int32_t rows = std::min(chunk, drawnEnd - y);
    sampleRows(scratch.data(), y, rows);
    for (std::int32_t v = 0; v < rows; ++v) {
      copyBackdrop(y + v, 0, left_);
      overRowOnto(canvas.row(y + v) + bytesOf(left_),
                  scratch.data() + rowBytes * static_cast<std::size_t>(v),
                  under(y + v) + bytesOf(left_), columns);
      copyBackdrop(y + v, right_, canvasWidth);
    }
  }
}

}  // namespace quorvale
