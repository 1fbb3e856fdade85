#pragma once

// Shrinking a picture by averaging the area each output pixel covers, as two passes of
// fixed-point weights (down the columns, then along the rows), with the column pass in
// vector code. It is the hot path of a timelapse, where every frame is a new photo to bring
// from its decoded size to its drawn size.

#include <cstdint>

#include "core/base/area_average_rows.hpp"
#include "core/base/pixel_image.hpp"

namespace quorvale {

// The picture averaged down to width × height: each output pixel the mean of the source area
// it covers, to within one level. A uniform picture stays exactly uniform, and premultiplied
// colour never exceeds its alpha. Sides must be at least 1 and at most the picture's, and
// each side shrink at most `largestStep` times.
PixelImage areaAveraged(const PixelImage& image, std::int32_t width, std::int32_t height);
}  // namespace quorvale
