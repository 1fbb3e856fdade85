#pragma once

// What the stages' picture checks ask of two monitor samples. A missing picture (the empty
// sample) passes none of them: it is neither brighter, nor the same, nor grey, nor changed.

#include "devmodes/selfcheck/harness/picture_sampling.hpp"

namespace quorvale::devmodes {

// The mean luma of `after` exceeds that of `before` by more than `margin`.
bool brighterBy(const selfcheck::PictureSample& before, const selfcheck::PictureSample& after,
                double margin);
// The two mean lumas are less than `tolerance` apart.
bool sameBrightness(const selfcheck::PictureSample& a, const selfcheck::PictureSample& b,
                    double tolerance);
// A colourful picture (saturation above 0.05) turned grey (below 0.02).
bool turnedGrey(const selfcheck::PictureSample& before, const selfcheck::PictureSample& after);
// The mean byte difference exceeds `threshold`.
bool changed(const selfcheck::PictureSample& before, const selfcheck::PictureSample& after,
             double threshold);

}  // namespace quorvale::devmodes
