#pragma once

// A clip's colour adjustment baked into a table, so that colouring a picture costs a few
// lookups per pixel whatever the adjustment. An adjustment that treats each component on its
// own (exposure and contrast only) becomes three exact 256-entry curves; any other becomes a
// 33 × 33 × 33 lattice of colours read with trilinear interpolation. Colour applies to
// un-premultiplied values: a translucent pixel is divided by its alpha, coloured and
// multiplied back; opaque pixels skip that.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/pixel_image.hpp"
#include "core/model/color_adjust.hpp"
#include "core/render/pixel_loops.hpp"

namespace quorvale {

class ColorTable {
 public:
  static constexpr int latticeSide = 33;

  explicit ColorTable(const ColorAdjust& adjust);

  // The table of an adjustment, baked once and shared: the most recently used tables are
  // kept, so the few adjustments of a project are baked once each. Safe from any thread.
  static std::shared_ptr<const ColorTable> shared(const ColorAdjust& adjust);

  const ColorAdjust& adjust() const { return adjust_; }
  bool isSeparable() const { return lattice_.empty(); }

  // A new picture of the same size holding the coloured pixels, worked in parallel bands.
  PixelImage apply(const PixelImage& image) const;
  // One premultiplied pixel.
  PremultipliedPixel apply(PremultipliedPixel pixel) const;

 private:
  void applyRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) const;
  // The interpolated colour of un-premultiplied components in 0...1, as 0...1.
  std::array<float, 3> sample(float red, float green, float blue) const;
  std::array<float, 3> sampleOpaque(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  ColorAdjust adjust_;
  // Separable: a curve per component.
  std::array<std::array<std::uint8_t, 256>, 3> curves_{};
  // Otherwise: the lattice, red slowest and blue fastest, three floats per colour, and for
  // every 8-bit value its lattice cell and the position inside it.
  std::vector<float> lattice_;
  std::array<std::int32_t, 256> cell_{};
  std::array<float, 256> fraction_{};
};

// The picture with the adjustment applied: the picture itself (shared, not copied) when the
// adjustment changes nothing.
PixelImage adjustedImage(const PixelImage& image, const ColorAdjust& adjust);

}  // namespace quorvale
