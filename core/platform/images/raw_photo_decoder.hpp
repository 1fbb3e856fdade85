#pragma once

#include <cstdint>
#include <span>

#include "core/platform/images/photo_decoding.hpp"

namespace quorvale {

// Develops a camera RAW file's bytes through LibRaw: the camera's white balance, sRGB
// primaries and transfer curve, 8 bits, turned upright, then scaled so that the longer side
// is at most `maxSide` pixels (below 1: full size). When half the sensor's resolution still
// reaches `maxSide`, the file is developed at half size, which costs a fraction of a full
// development. `cannotOpen`: LibRaw does not take the bytes for a RAW file. `cannotDecode`:
// it does, but the data can't be unpacked or developed (a cut file among them). Safe on any
// thread: every call has its own LibRaw handle.
PhotoDecodeResult decodeCameraRaw(std::span<const std::uint8_t> bytes, std::int64_t maxSide);

// The sides of a `width` × `height` picture scaled to fit a `maxSide` square, keeping its
// shape (nearest whole pixels, at least 1); unchanged when it fits already or `maxSide` is
// below 1.
struct FittedSides {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const FittedSides&) const = default;
};
FittedSides fittedSides(std::int64_t width, std::int64_t height, std::int64_t maxSide);

}  // namespace quorvale
