#pragma once

// What a text picture draws behind its glyphs, and the drawing of the glyphs over it, all on
// premultiplied RGBA.

#include <cstdint>

#include "core/base/pixel_image.hpp"

namespace quorvale {

// Fills the whole picture with a black box whose corners are rounded with `radius`, at
// `alpha`, with smooth edges.
void fillRoundedBox(PixelImage& target, double radius, double alpha);

// The black shadow of `source` placed at (x, y) on the target, moved down by `drop` pixels,
// blurred with a Gaussian of `sigma` and drawn at `alpha` over what the target holds.
void castShadow(PixelImage& target, const PixelImage& source, std::int32_t x, std::int32_t y,
                std::int32_t drop, double sigma, double alpha);

// Draws `source` with its top-left corner at (x, y) over the target; what falls outside the
// target is cut off.
void drawOver(PixelImage& target, const PixelImage& source, std::int32_t x, std::int32_t y);

}  // namespace quorvale
