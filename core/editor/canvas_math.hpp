#pragma once

// Turning a width or height typed into the sequence inspector into a valid canvas size.

#include <cstdint>
#include <optional>

#include "core/base/pixel_size.hpp"

namespace quorvale::CanvasMath {

// The canvas after typing a new width and/or height. Unlocked (or when the current canvas has
// no positive aspect), each side is the typed one or the current one. Locked, a typed width
// wins over a typed height and the other side follows the current aspect (a height of 0 counts
// as square) as closely as whole even pixels allow. Either way both sides come out even and
// within 16...8192, whatever the inputs.
PixelSize resizedCanvas(PixelSize current, std::optional<std::int64_t> newWidth,
                        std::optional<std::int64_t> newHeight, bool aspectLocked);

}  // namespace quorvale::CanvasMath
