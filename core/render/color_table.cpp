/*
 * Bakes a colour adjustment into lookup data and colours premultiplied pixels from it. The
 * constructor fills either the curves or the lattice, and an empty lattice_ is what later marks a
 * table as separable. Both apply overloads end in applyRow, which handles alpha and picks the
 * lookup. adjustedImage is the way in for whole pictures: it takes a table from the shared list,
 * which a mutex guards, and applies it. Tables are handed out as const, so threads read them
 * without that lock.
 */
#include "core/render/color_table.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "core/render/color_math.hpp"

namespace quorvale {

namespace {

// 33 lattice points bound 32 cells. Cell indices stop at 31 so that the corner at cell + 1 still
// lies inside the lattice.
constexpr int cells = ColorTable::latticeSide - 1;
constexpr std::size_t sharedTableLimit = 16;

std::uint8_t toByte(double unitValue) {
  return static_cast<std::uint8_t>(std::lround(clamped(unitValue, 0.0, 1.0) * 255.0));
}

// Adds a half and truncates, so 0.5 at scale 255 becomes 128. The negated comparison also sends
// NaN to 0, and both limits are tested before the cast because converting an out-of-range float to
// an integer is undefined.
std::uint8_t toByte(float value, float scale) {
  const float v = value * scale + 0.5f;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

// The un-premultiplied value of a component at an alpha of 1...254, to the nearest step.
std::uint8_t unpremultiplied(std::uint8_t value, std::uint8_t alpha) {
  // Adding alpha / 2 rounds to nearest: 50 at alpha 100 gives 12800 / 100 = 128. A component
  // larger than its alpha would pass 255, hence the limit before narrowing.
  const unsigned v = (value * 255u + alpha / 2u) / alpha;
  return static_cast<std::uint8_t>(std::min(v, 255u));
}

// value × alpha / 255, rounded, with shifts in place of a division. For 200 at alpha 128: x =
// 25728, plus x >> 8 = 100 makes 25828, and the last shift gives 100 (exactly 100.39).
std::uint8_t premultipliedBy(std::uint8_t value, std::uint8_t alpha) {
  const unsigned x = value * alpha + 128u;
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

}  // namespace

ColorTable::ColorTable(const ColorAdjust& adjust) : adjust_(adjust) {
  // The qualifier matters: inside the class the plain name finds the member isSeparable(), which
  // looks at lattice_, still empty at this point for any adjustment.
  if (quorvale::isSeparable(adjust)) {
    for (int v = 0; v < 256; ++v) {
      const double level = v / 255.0;
      // One grey input fills all three curves, because in a separable adjustment a component's
      // result does not depend on the other two.
      const Rgb c = adjustedColor(adjust, {level, level, level});
      curves_[0][v] = toByte(c.red);
      curves_[1][v] = toByte(c.green);
      curves_[2][v] = toByte(c.blue);
    }
    return;
  }
  constexpr int side = latticeSide;
  // Holds 33³ × 3 = 107811 floats. The loops below append in the order red, green, blue with blue
  // fastest, and the index arithmetic in sample and sampleOpaque relies on that order.
  lattice_.resize(static_cast<std::size_t>(side * side * side) * 3);
  std::size_t k = 0;
  for (int r = 0; r < side; ++r)
    for (int g = 0; g < side; ++g)
      for (int b = 0; b < side; ++b) {
        const Rgb c =
            adjustedColor(adjust, {r / double(cells), g / double(cells), b / double(cells)});
        lattice_[k++] = static_cast<float>(c.red);
        lattice_[k++] = static_cast<float>(c.green);
        lattice_[k++] = static_cast<float>(c.blue);
      }
  for (int v = 0; v < 256; ++v) {
    const double position = v * cells / 255.0;
    // 255 lands exactly on position 32, so it is put in cell 31 with fraction 1 instead of
    // starting a cell past the end. 128 gives position 16.06: cell 16, fraction 0.06.
    const int cell = std::min(cells - 1, static_cast<int>(position));
    cell_[v] = cell;
    fraction_[v] = static_cast<float>(position - cell);
  }
}

std::shared_ptr<const ColorTable> ColorTable::shared(const ColorAdjust& adjust) {
  static std::mutex mutex;
  // Most recently used first.
  static std::vector<std::shared_ptr<const ColorTable>> tables;
  {
    std::lock_guard lock(mutex);
    auto found = std::find_if(tables.begin(), tables.end(),
                              [&](const auto& table) { return table->adjust() == adjust; });
    if (found != tables.end()) {
      // Taken out of its slot before the erase and put back at the front, which keeps the list in
      // order of use. The erase invalidates `found`, so it must not be used after that.
      std::shared_ptr<const ColorTable> table = std::move(*found);
      tables.erase(found);
      tables.insert(tables.begin(), table);
      return table;
    }
  }
  // Baked outside the lock; two threads baking the same table at once both give a good one.
  auto table = std::make_shared<const ColorTable>(adjust);
  std::lock_guard lock(mutex);
  tables.insert(tables.begin(), table);
  // Drops the least recently used table from the list only; a caller still holding its pointer
  // keeps that table alive.
  if (tables.size() > sharedTableLimit) tables.pop_back();
  return table;
}

std::array<float, 3> ColorTable::sample(float red, float green, float blue) const {
  const auto locate = [](float v, int& cell, float& fraction) {
    // A component larger than its alpha divides to more than 1, so it is clamped here to keep the
    // cell index inside the lattice.
    const float position = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(cells);
    cell = std::min(cells - 1, static_cast<int>(position));
    fraction = position - static_cast<float>(cell);
  };
  int r = 0, g = 0, b = 0;
  float fr = 0, fg = 0, fb = 0;
  locate(red, r, fr);
  locate(green, g, fg);
  locate(blue, b, fb);
  const auto at = [&](int dr, int dg, int db) {
    return &lattice_[static_cast<std::size_t>(((r + dr) * latticeSide + (g + dg)) * latticeSide +
                                              (b + db)) *
                     3];
  };
  std::array<float, 3> out{};
  for (int c = 0; c < 3; ++c) {
    // Eight corners become four along blue, then two along green, then one along red. In the names
    // the first digit is the red side and the second the green side.
    const float c00 = at(0, 0, 0)[c] + (at(0, 0, 1)[c] - at(0, 0, 0)[c]) * fb;
    const float c01 = at(0, 1, 0)[c] + (at(0, 1, 1)[c] - at(0, 1, 0)[c]) * fb;
    const float c10 = at(1, 0, 0)[c] + (at(1, 0, 1)[c] - at(1, 0, 0)[c]) * fb;
    const float c11 = at(1, 1, 0)[c] + (at(1, 1, 1)[c] - at(1, 1, 0)[c]) * fb;
    const float c0 = c00 + (c01 - c00) * fg;
    const float c1 = c10 + (c11 - c10) * fg;
    out[c] = c0 + (c1 - c0) * fr;
  }
  return out;
}

// The same interpolation as sample, with cell and fraction read from the tables filled at baking,
// so no division or clamping is needed per pixel. The steps to the next blue, green and red point
// are 3, 99 and 3267 floats.
std::array<float, 3> ColorTable::sampleOpaque(std::uint8_t red, std::uint8_t green,
                                              std::uint8_t blue) const {
  const int r = cell_[red], g = cell_[green], b = cell_[blue];
  const float fr = fraction_[red], fg = fraction_[green], fb = fraction_[blue];
  const float* base =
      &lattice_[static_cast<std::size_t>((r * latticeSide + g) * latticeSide + b) * 3];
  constexpr std::size_t stepB = 3;
  constexpr std::size_t stepG = latticeSide * 3;
  constexpr std::size_t stepR = latticeSide * latticeSide * 3;
  std::array<float, 3> out{};
  for (std::size_t c = 0; c < 3; ++c) {
    const float* p = base + c;
    const float c00 = p[0] + (p[stepB] - p[0]) * fb;
    const float c01 = p[stepG] + (p[stepG + stepB] - p[stepG]) * fb;
    const float c10 = p[stepR] + (p[stepR + stepB] - p[stepR]) * fb;
    const float c11 = p[stepR + stepG] + (p[stepR + stepG + stepB] - p[stepR + stepG]) * fb;
    const float c0 = c00 + (c01 - c00) * fg;
    const float c1 = c10 + (c11 - c10) * fg;
    out[c] = c0 + (c1 - c0) * fr;
  }
  return out;
}

void ColorTable::applyRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) const {
  for (std::int32_t i = 0; i < count; ++i, src += 4, dst += 4) {
    const std::uint8_t alpha = src[3];
    dst[3] = alpha;
    // Must come before the branches below, which divide by alpha. Colour is zeroed too, as
    // premultiplied pixels require at alpha 0.
    if (alpha == 0) {
      dst[0] = dst[1] = dst[2] = 0;
      continue;
    }
    if (isSeparable()) {
      if (alpha == 255) {
        for (int c = 0; c < 3; ++c) dst[c] = curves_[c][src[c]];
      } else {
        for (int c = 0; c < 3; ++c)
          dst[c] = premultipliedBy(curves_[c][unpremultiplied(src[c], alpha)], alpha);
      }
      continue;
    }
    std::array<float, 3> coloured{};
    float scale = 255.0f;
    if (alpha == 255) {
      coloured = sampleOpaque(src[0], src[1], src[2]);
    } else {
      const float a = alpha;
      coloured = sample(src[0] / a, src[1] / a, src[2] / a);
      // Scaling the 0...1 result by alpha instead of 255 premultiplies and converts to bytes in
      // one rounding: 0.7 at alpha 128 gives 90.
      scale = a;
    }
    for (int c = 0; c < 3; ++c) dst[c] = toByte(coloured[c], scale);
  }
}

PixelImage ColorTable::apply(const PixelImage& image) const {
  if (image.empty()) return {};
  // The memory starts uninitialised, which works because applyRow writes all four bytes of each
  // pixel. Bands write separate rows and share just the constant table.
  PixelImage out = PixelImage::allocateUninitialized(image.width(), image.height());
  forEachBand(image.width(), image.height(), [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y) applyRow(out.row(y), image.row(y), image.width());
  });
  return out;
}

PremultipliedPixel ColorTable::apply(PremultipliedPixel pixel) const {
  PremultipliedPixel out{};
  applyRow(out.data(), pixel.data(), 1);
  return out;
}

PixelImage adjustedImage(const PixelImage& image, const ColorAdjust& adjust) {
  // Returning early also keeps a neutral adjustment from baking a table and pushing a useful one
  // out of the shared list.
  if (adjust.isIdentity() || image.empty()) return image;
  return ColorTable::shared(adjust)->apply(image);
}

}  // namespace quorvale
