// Joining two clip layers for each transition kind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/render/affine.hpp"
#include "core/render/compositor.hpp"
#include "core/render/image_resampling.hpp"
#include "core/render/pixel_loops.hpp"

namespace quorvale {

namespace {

constexpr std::size_t bytesOf(std::int32_t pixels) {
  return static_cast<std::size_t>(pixels) * PixelImage::bytesPerPixel;
}

// The layer as a canvas-sized picture: itself when it has the canvas size, else a copy lying
// on the canvas's bottom-left corner (the origin of the y-up canvas), cut to the canvas.
PixelImage onCanvas(const PixelImage& layer, std::int32_t width, std::int32_t height) {
  if (layer.width() == width && layer.height() == height) return layer;
  PixelImage canvas = PixelImage::allocate(width, height);
  const std::int32_t columns = std::min(width, layer.width());
  const std::int32_t rows = std::min(height, layer.height());
  for (std::int32_t i = 0; i < rows; ++i)
    std::memcpy(canvas.row(height - 1 - i), layer.row(layer.height() - 1 - i), bytesOf(columns));
  return canvas;
}

// The share of pixel i..i+1 that lies inside lo...hi.
double coverage(std::int32_t i, double lo, double hi) {
  return std::clamp(std::min(i + 1.0, hi) - std::max(static_cast<double>(i), lo), 0.0, 1.0);
}

PixelImage mixed(const PixelImage& a, const PixelImage& b, double t) {
  PixelImage out = PixelImage::allocateUninitialized(a.width(), a.height());
  const std::uint16_t weight = weight256(t);
  forEachBand(a.width(), a.height(), [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y)
      mixRows(out.row(y), a.row(y), b.row(y), a.width(), weight);
  });
  return out;
}

PixelImage mixedWithPixel(const PixelImage& a, PremultipliedPixel pixel, double t) {
  PixelImage out = PixelImage::allocateUninitialized(a.width(), a.height());
  const std::uint16_t weight = weight256(t);
  forEachBand(a.width(), a.height(), [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y)
      mixRowWithPixel(out.row(y), a.row(y), pixel, a.width(), weight);
  });
  return out;
}

// The layer scaled by `zoom` about the canvas centre, cut to the canvas.
PixelImage zoomed(const PixelImage& layer, double zoom) {
  if (zoom == 1.0) return layer;
  const double w = layer.width();
  const double h = layer.height();
  const Affine about = Affine::translation(-w / 2, -h / 2)
                           .then(Affine::scaling(zoom, zoom))
                           .then(Affine::translation(w / 2, h / 2));
  PixelImage out = PixelImage::allocateUninitialized(layer.width(), layer.height());
  const WarpedImage warped(layer, about, layer.width(), layer.height(), WarpEdges::transparent);
  const auto transparent = WarpedImage::Backdrop::fill({0, 0, 0, 0});
  forEachBand(out.width(), out.height(),
              [&](std::int32_t y0, std::int32_t y1) { warped.drawOver(out, y0, y1, transparent); });
  return out;
}

PixelImage pushed(const PixelImage& a, const PixelImage& b, Direction direction, double s) {
  const double w = a.width();
  const double h = a.height();
  double dx = 0.0, dy = 0.0;  // y up
  switch (direction) {
    case Direction::left:
      dx = -w;
      break;
    case Direction::right:
      dx = w;
      break;
    case Direction::up:
      dy = h;
      break;
    case Direction::down:
      dy = -h;
      break;
  }
  const WarpedImage outgoing(a, Affine::translation(s * dx, s * dy), a.width(), a.height(),
                             WarpEdges::transparent);
  const WarpedImage incoming(b, Affine::translation(-dx * (1.0 - s), -dy * (1.0 - s)), a.width(),
                             a.height(), WarpEdges::transparent);
  PixelImage out = PixelImage::allocateUninitialized(a.width(), a.height());
  // B over A over black is B over (A over black).
  const auto black = WarpedImage::Backdrop::fill(premultiplied(RGBA::black()));
  forEachBand(out.width(), out.height(), [&](std::int32_t y0, std::int32_t y1) {
    outgoing.drawOver(out, y0, y1, black);
    incoming.drawOver(out, y0, y1);
  });
  return out;
}

// B cut to a rectangle that grows with p, over A.
PixelImage wiped(const PixelImage& a, const PixelImage& b, Direction direction, double p) {
  const std::int32_t width = a.width();
  const std::int32_t height = a.height();
  const double w = width;
  const double h = height;
  // The rectangle in columns from the left and rows from the top.
  double left = 0.0, right = w, top = 0.0, bottom = h;
  switch (direction) {
    case Direction::left:
      left = (1.0 - p) * w;
      break;  // from the right edge
    case Direction::right:
      right = p * w;
      break;  // from the left edge
    case Direction::up:
      top = (1.0 - p) * h;
      break;  // from the bottom edge
    case Direction::down:
      bottom = p * h;
      break;  // from the top edge
  }
  // Whole columns inside, and the partly covered ones at either end (one column when both
  // edges fall inside the same pixel).
  const auto firstFull = static_cast<std::int32_t>(std::ceil(left));
  const auto endFull = static_cast<std::int32_t>(std::floor(right));
  std::vector<std::int32_t> edges;
  if (const auto x = static_cast<std::int32_t>(std::floor(left)); x < firstFull) edges.push_back(x);
  if (endFull < static_cast<std::int32_t>(std::ceil(right)) &&
      (edges.empty() || edges.front() != endFull))
    edges.push_back(endFull);

  PixelImage out = PixelImage::allocateUninitialized(width, height);
  forEachBand(width, height, [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y) {
      std::uint8_t* dst = out.row(y);
      const std::uint8_t* src = b.row(y);
      std::memcpy(dst, a.row(y), bytesOf(width));
      const double rowShare = coverage(y, top, bottom);
      if (rowShare == 0.0) continue;
      if (firstFull < endFull)
        overRowCovered(dst + bytesOf(firstFull), src + bytesOf(firstFull), endFull - firstFull,
                       weight256(rowShare));
      for (const std::int32_t x : edges)
        if (x >= 0 && x < width)
          overRowCovered(dst + bytesOf(x), src + bytesOf(x), 1,
                         weight256(rowShare * coverage(x, left, right)));
    }
  });
  return out;
}

}  // namespace

PixelImage Compositor::transition(const PixelImage& outgoing, const PixelImage& incoming,
                                  TransitionKind kind, Direction direction, double progress,
                                  std::int32_t width, std::int32_t height) {
  if (!drawable(width, height)) return {};
  const PixelImage a = onCanvas(outgoing, width, height);
  const PixelImage b = onCanvas(incoming, width, height);
  const double p = clamped(progress, 0.0, 1.0);
  const double s = p * p * (3.0 - 2.0 * p);

  switch (kind) {
    case TransitionKind::crossDissolve:
      if (p == 0.0) return a;
      if (p == 1.0) return b;
      return mixed(a, b, p);
    case TransitionKind::dipToBlack:
    case TransitionKind::dipToWhite: {
      const PremultipliedPixel dip =
          premultiplied(kind == TransitionKind::dipToBlack ? RGBA::black() : RGBA::white());
      if (p < 0.5) return mixedWithPixel(a, dip, 2.0 * p);
      // C into B: t of B and 1 − t of C.
      return mixedWithPixel(b, dip, 1.0 - (2.0 * p - 1.0));
    }
    case TransitionKind::push:
      return pushed(a, b, direction, s);
    case TransitionKind::wipe:
      return wiped(a, b, direction, p);
    case TransitionKind::zoom: {
      const PixelImage from = zoomed(a, 1.0 + 0.5 * s);
      const PixelImage to = zoomed(b, 1.2 - 0.2 * s);
      if (s == 0.0) return from;
      if (s == 1.0) return to;
      return mixed(from, to, s);
    }
  }
  return a;
}

}  // namespace quorvale
