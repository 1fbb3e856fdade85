#pragma once

// core/platform/images: photo headers and decoding (libvips, LibRaw, JPEG blocks).

#include <cstdint>
#include <vector>

#include "core/platform/images/photo_decoding.hpp"
#include "core/platform/images/photo_file.hpp"

namespace quorvale {

// Decodes the first image of a photo file's bytes through libvips, shrinking on load so that
// its longer side is at most `maxSide` pixels (the photo's own size when it is smaller, or when
// `maxSide` is below 1: a full decode of the picture itself, never of a thumbnail stored in
// it). The orientation is applied; an embedded colour profile is converted to sRGB (an
// untagged photo is taken as sRGB, untagged CMYK through libvips' CMYK profile); 16-bit,
// greyscale and CMYK pictures come out as 8-bit sRGB, and alpha premultiplied.
//
// The content decides the format, which must be one of the image types (`image_types.hpp`)
// whose libvips loader is present. `cannotOpen`: libvips can't start, or the bytes are no
// such image. `cannotDecode`: a known format whose data is cut short, damaged or describes a
// picture larger than `maximumDecodedPixels`. Never caches; safe on any thread.
PhotoDecodeResult decodePhotoWithVips(std::vector<std::uint8_t> bytes, std::int64_t maxSide);

// The same for a photo file being read: a plain JPEG whose header lies in the file's first
// bytes is decoded while the rest of the file is read a piece at a time, so the file is never
// held whole; any other photo, or one that fails there, is read whole and decoded as above.
PhotoDecodeResult decodePhotoWithVips(PhotoFile& file, std::int64_t maxSide);

}  // namespace quorvale
