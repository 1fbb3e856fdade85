#pragma once

#include <cstdint>

#include "core/base/pixel_image.hpp"
#include "core/model/background.hpp"
#include "core/model/color_adjust.hpp"

namespace quorvale {

// The blurred background behind a clip: the colour-adjusted photo (without the clip's
// framing or motion) scaled to cover the canvas and centred, blurred with a Gaussian whose
// sigma is `radius` × the canvas height, darkened by `dim` (1 is black) and laid over opaque
// black. The photo's edges are extended outwards, so the blur has no dark border.
//
// The blur is worked at a fraction of the canvas size (down to a sixteenth when the sigma is
// large): a wide Gaussian leaves nothing that the smaller copy could not hold, and the result
// is enlarged smoothly to the canvas. An empty photo gives opaque black; a canvas side below
// 1 gives an empty picture.
PixelImage makeBlurredBackground(const PixelImage& photo, const ColorAdjust& adjust,
                                 const BlurBackground& blur, std::int32_t width,
                                 std::int32_t height);

// How many times smaller than the canvas a blur of `sigma` canvas pixels is worked: the
// largest power of two up to 16 that leaves a sigma of at least 4 pixels, else 1.
std::int32_t blurReduction(double sigma);

}  // namespace quorvale
