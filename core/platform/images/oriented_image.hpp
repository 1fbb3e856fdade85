#pragma once

#include <cstdint>

#include "core/base/pixel_image.hpp"

namespace quorvale {

// A picture stored with an EXIF orientation (1…8), turned so it shows as it is meant to be
// seen: 2 mirrors left to right, 3 turns half round, 4 mirrors top to bottom, 5 mirrors along
// the main diagonal, 6 turns a quarter clockwise, 7 mirrors along the other diagonal, 8 turns
// a quarter anticlockwise. Orientations 5 to 8 swap width and height. Any other value leaves
// the picture as it is (the same pixels, not a copy).
PixelImage orientedForDisplay(const PixelImage& stored, std::int64_t orientation);

}  // namespace quorvale
