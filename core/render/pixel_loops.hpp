#pragma once

// The compositor's per-pixel work on rows of premultiplied RGBA8 pixels, and the split of a
// picture into bands of rows that run in parallel. Each row function takes a count of pixels;
// a destination may be the same row as a source.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/numeric.hpp"
#include "core/base/rgba.hpp"

namespace quorvale {

using PremultipliedPixel = std::array<std::uint8_t, 4>;

// The colour as a premultiplied 8-bit pixel, each component to the nearest step.
PremultipliedPixel premultiplied(const RGBA& color);

// A mixing or scaling factor in 0...1 as a weight in 0...256 (NaN gives 0).
inline std::uint16_t weight256(double factor) {
  return static_cast<std::uint16_t>(std::lround(clamped(factor, 0.0, 1.0) * 256.0));
}

void fillRow(std::uint8_t* row, std::int32_t count, PremultipliedPixel pixel);
// dst = src + dst × (1 − src alpha): `src` drawn over `dst`.
void overRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count);
// dst = src + under × (1 − src alpha): `src` drawn over `under` into `dst` (`under` is not
// read where `src` is opaque).
void overRowOnto(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* under,
                 std::int32_t count);
// `src` with its alpha scaled by coverage (0...256), drawn over `dst`.
void overRowCovered(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count,
                    std::uint16_t coverage);
// dst = a × (256 − weight) / 256 + b × weight / 256, every component.
void mixRows(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, std::int32_t count,
             std::uint16_t weight);
// dst = a mixed with one colour by `weight`, as `mixRows`.
void mixRowWithPixel(std::uint8_t* dst, const std::uint8_t* a, PremultipliedPixel pixel,
                     std::int32_t count, std::uint16_t weight);
// Red, green and blue scaled by factor / 256, alpha kept: darker towards black.
void scaleColorRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count,
                   std::uint16_t factor);
// All four components scaled by factor / 256: more transparent.
void scaleRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count, std::uint16_t factor);
// Alpha set to opaque with the (premultiplied) colour kept: the row drawn over opaque black.
void opaqueOverBlackRow(std::uint8_t* row, std::int32_t count);

// Rows per band for pictures `width` pixels wide: about 64 K pixels, small enough for a
// band's scratch rows to stay in a core's cache.
constexpr std::int32_t bandRows(std::int32_t width) {
  return std::max<std::int32_t>(1, 65536 / std::max<std::int32_t>(width, 1));
}

// Calls body(firstRow, endRow) for bands of at most `bandRows(width)` rows covering
// 0..<rows, in parallel. The bands are disjoint, so each may write its own rows.
template <class Body>
void forEachBand(std::int32_t width, std::int32_t rows, const Body& body) {
  if (rows <= 0) return;
  const std::int32_t grain = bandRows(width);
  tbb::parallel_for(
      tbb::blocked_range<std::int32_t>(0, rows, static_cast<std::size_t>(grain)),
      [&](const tbb::blocked_range<std::int32_t>& band) { body(band.begin(), band.end()); },
      tbb::simple_partitioner());
}

}  // namespace quorvale
