#pragma once

// The quick road for the commonest photo of all: a JPEG with three colour components (or one
// grey one) and no colour profile, decoded by libjpeg straight into the renderer's rows while
// its blocks are scaled down by 1, 2, 4 or 8, and averaged down the rest of the way to an
// asked size as the rows come. libvips decodes the same file with the same library, but
// through its region pipeline and a copy from RGB to RGBA, which costs about a third more per
// photo (its resampling to a size between the scales half as much again); exports decode
// hundreds of photos, so the difference is theirs.
//
// Only a clean decode is given: a file the decoder warns about (stray bytes, data cut short),
// a layout it would have to convert (CMYK) or any other failure gives nothing, and the caller
// takes the general road, which judges every such case.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/base/pixel_image.hpp"
#include "core/base/pixel_size.hpp"

namespace quorvale {

// `shrink` is 1, 2, 4 or 8; the sides come out divided by it and rounded down, as libvips'
// shrink-on-load gives them. Pictures of more than `maximumPixels` pixels after the shrink
// are not decoded. With `averagedTo` (at least 1 and at most the shrunk size on each side),
// the rows are averaged down to that size as they are decoded (`AreaAverageStream`), so the
// shrunk picture is never held whole. Safe on any thread.
//
// The file is `bytes`, or with `more`, `bytes` are its first bytes and `more` gives the rest a
// piece at a time (into a buffer of the decoder's, up to its room; 0 at the end), so that no
// more of the file than a piece is held while the rest is decoded.
using MoreBytes = std::function<std::size_t(std::uint8_t* into, std::size_t room)>;
std::optional<PixelImage> decodeJpegBlocks(std::span<const std::uint8_t> bytes, int shrink,
                                           std::int64_t maximumPixels,
                                           std::optional<PixelSize> averagedTo = std::nullopt,
                                           const MoreBytes& more = {});

}  // namespace quorvale
