/*
 * Holds the fixed table of named canvas sizes and the arithmetic that relates an image's shape to
 * a canvas. The named accessors, the full list and the size lookup all read the one table, so
 * references from any of them point at the same entries. Fitting a canvas to an image scales both
 * sides by one factor and then applies the canvas side rule to each, while the aspect check
 * compares shapes only and ignores size.
 */
#include "core/model/sequence_preset.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"
#include "core/model/canvas_side.hpp"

namespace quorvale {
namespace {

// These positions index the table below, so both must keep the same order. A preset inserted in
// one place only would make the accessors after it return the wrong entry.
enum Index : std::size_t { hd1080, uhd4k, hd720, vertical, square, portrait, classic, photo };

const std::array<SequencePreset, 8>& table() {
  // Being local to the function, the table exists as soon as someone asks for it, even while other
  // static objects are still being initialised.
  static const std::array<SequencePreset, 8> presets{{
      {"hd1080", "1080p 16:9", 1920, 1080},
      {"uhd4k", "4K UHD", 3840, 2160},
      {"hd720", "720p", 1280, 720},
      {"vertical", "Vertical 9:16", 1080, 1920},
      {"square", "Square 1:1", 1080, 1080},
      {"portrait", "Portrait 4:5", 1080, 1350},
      {"classic", "Classic 4:3", 1440, 1080},
      {"photo", "Photo 3:2", 1620, 1080},
  }};
  return presets;
}

}  // namespace

std::span<const SequencePreset> SequencePreset::all() {
  return table();
}
const SequencePreset& SequencePreset::hd1080() {
  return table()[Index::hd1080];
}
const SequencePreset& SequencePreset::uhd4k() {
  return table()[Index::uhd4k];
}
const SequencePreset& SequencePreset::hd720() {
  return table()[Index::hd720];
}
const SequencePreset& SequencePreset::vertical() {
  return table()[Index::vertical];
}
const SequencePreset& SequencePreset::square() {
  return table()[Index::square];
}
const SequencePreset& SequencePreset::portrait() {
  return table()[Index::portrait];
}
const SequencePreset& SequencePreset::classic() {
  return table()[Index::classic];
}
const SequencePreset& SequencePreset::photo() {
  return table()[Index::photo];
}

std::string SequencePreset::sizeText() const {
  return fmt::format("{} \u00D7 {}", width, height);
}

std::optional<SequencePreset> SequencePreset::matching(std::int64_t width, std::int64_t height) {
  // Width and height are not interchangeable: 1080 by 1920 finds the vertical preset, not hd1080.
  // The sizes in the table are all different, so at most one entry fits.
  for (const SequencePreset& preset : table())
    if (preset.width == width && preset.height == height) return preset;
  return std::nullopt;
}

PixelSize SequencePreset::sizeMatchingImage(std::int64_t imageWidth, std::int64_t imageHeight,
                                            std::int64_t longSide) {
  // Leaves both sides at 1 or more, so the division by the longer one below cannot be by zero.
  if (imageWidth < 1 || imageHeight < 1) return {1920, 1080};
  const std::int64_t longer = std::max(imageWidth, imageHeight);
  // Taking the smaller length keeps the factor at 1 or below, so nothing is enlarged. For 4000 ×
  // 3000 and a long side of 1920 it is 0.48, giving 1920 × 1440. A negative long side makes the
  // factor negative, and the clamp then lifts both sides to the minimum.
  const double factor =
      static_cast<double>(std::min(longer, longSide)) / static_cast<double>(longer);
  // Products beyond the 64-bit range saturate, and the side rule then caps them.
  const auto side = [factor](std::int64_t length) {
    return CanvasSide::clamp(roundedToInt64(static_cast<double>(length) * factor));
  };
  // Each side is clamped alone, so a very long, thin image loses its exact aspect: its short side
  // cannot go below the minimum.
  return {side(imageWidth), side(imageHeight)};
}

bool SequencePreset::aspectDiffers(std::int64_t imageWidth, std::int64_t imageHeight,
                                   std::int64_t canvasWidth, std::int64_t canvasHeight,
                                   double tolerance) {
  if (imageWidth <= 0 || imageHeight <= 0 || std::isnan(tolerance)) return false;
  const double canvasAspect =
      canvasHeight == 0 ? 1.0
                        : static_cast<double>(canvasWidth) / static_cast<double>(canvasHeight);
  // A zero-wide or negative canvas has no shape to match; dividing by its aspect would only
  // give an infinity or a meaningless sign.
  if (!(canvasAspect > 0.0)) return true;
  const double imageAspect = static_cast<double>(imageWidth) / static_cast<double>(imageHeight);
  // The difference is relative to the canvas. A 4:3 photo on a 16:9 canvas gives 1.333 / 1.778 =
  // 0.75, which is 25 % off. An exact match with tolerance 0 does not count as different.
  return std::fabs(imageAspect / canvasAspect - 1.0) > tolerance;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::SequencePreset>::operator()(
    const quorvale::SequencePreset& p) const noexcept {
  // Hashes the same four members that equality compares, so equal presets get equal hashes.
  return quorvale::hashValues(p.id, p.name, p.width, p.height);
}
