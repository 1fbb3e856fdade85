#pragma once

// Encodes one rendered picture as the bytes of a PNG or JPEG file, in memory, with libvips, so
// a file is only ever written whole.

#include <optional>
#include <vector>

#include "core/base/pixel_image.hpp"

namespace quorvale::StillImageEncoder {

// An opaque picture becomes an RGB PNG; one with transparency keeps it, as straight
// (unpremultiplied) alpha. Nothing when the picture is empty or libvips fails.
std::optional<std::vector<char>> png(const PixelImage& picture);

// The picture over black as an RGB JPEG at `quality` 1…100 (brought into that range). Nothing
// when the picture is empty or libvips fails.
std::optional<std::vector<char>> jpeg(const PixelImage& picture, int quality);

}  // namespace quorvale::StillImageEncoder
