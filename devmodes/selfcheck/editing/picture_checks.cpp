/*
 * Turns two picture samples into a yes or no by comparing their brightness, saturation or bytes
 * with a limit, with strict comparisons, so a brightness gap exactly at the limit fails.
 */
#include "devmodes/selfcheck/editing/picture_checks.hpp"

#include <cmath>

namespace quorvale::devmodes {

using selfcheck::PictureSample;

bool brighterBy(const PictureSample& before, const PictureSample& after, double margin) {
  return !before.empty() && !after.empty() && before.luma + margin < after.luma;
}

bool sameBrightness(const PictureSample& a, const PictureSample& b, double tolerance) {
  return !a.empty() && !b.empty() && std::abs(a.luma - b.luma) < tolerance;
}

bool turnedGrey(const PictureSample& before, const PictureSample& after) {
  return !before.empty() && !after.empty() && 0.05 < before.saturation && after.saturation < 0.02;
}

// Has no emptiness test of its own: a missing picture is refused by what meanDifference and
// differs make of its bytes.
bool changed(const PictureSample& before, const PictureSample& after, double threshold) {
  return selfcheck::differs(selfcheck::meanDifference(before.bytes, after.bytes), threshold);
}

}  // namespace quorvale::devmodes
