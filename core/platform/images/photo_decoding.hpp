#pragma once

// What the photo decoders of this layer share: their result, and the limits every decode
// keeps to.

#include <cstdint>
#include <expected>

#include "core/base/pixel_image.hpp"
#include "core/platform/images/load_error.hpp"

namespace quorvale {

// A decoded photo, upright, in the renderer's format; or why there is none (the caller adds
// the path).
using PhotoDecodeResult = std::expected<PixelImage, LoadError::Kind>;

// The most pixels a decoded photo may hold (2^29, 2 GiB of RGBA): well beyond the largest
// camera pictures, and short of what a hostile header can ask for (a few bytes can describe
// a picture of tens of gigabytes, which would take the process down at full size).
inline constexpr std::int64_t maximumDecodedPixels = std::int64_t{1} << 29;

}  // namespace quorvale
