/*
 * Chooses the spacing of the timeline ruler and lays out the ticks in view. The rounded frame rate
 * picks an ascending list of step lengths from a shared table; the shortest labelled step that is
 * wide enough is taken first, then the shortest plain step that divides it. The tick walk visits
 * multiples of the plain step across the visible range and gives a timecode label to those that
 * are also multiples of the labelled step.
 */
#include "core/editor/ruler.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"
#include "core/editor/timeline_layout.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale {

namespace {

// Frame rates lie within 1...120, so their rounded values index a fixed table.
constexpr std::int64_t highestRoundedRate = 120;

// For 24 this gives 1, 2, 3, 4, 6, 8, 12, then 24, 48, 120 and so on. Divisors stop below the rate
// because the first multiple adds the rate itself, which keeps the list ascending and free of
// duplicates; the searches for the shortest step rely on that order.
std::vector<std::int64_t> stepsForRate(std::int64_t f) {
  std::vector<std::int64_t> steps;
  for (std::int64_t d = 1; d < f; ++d)
    if (f % d == 0) steps.push_back(d);
  for (const std::int64_t m : RulerScale::secondMultiples) steps.push_back(f * m);
  return steps;
}

// The ruler's fixed spacing inside the view: plain ticks at least 10 points apart, a labelled
// one at least every 9th.
constexpr double minorTickSpacing = 10;
constexpr std::int64_t minorTicksPerMajor = 8;
// Views that would walk more candidate ticks than this show none.
constexpr std::int64_t maxTickCandidates = 20'000;

}  // namespace

std::span<const std::int64_t> RulerScale::candidateSteps(const FrameRate& frameRate) {
  // The returned span points into this static table, so it stays valid after the call.
  static const std::vector<std::vector<std::int64_t>> table = [] {
    std::vector<std::vector<std::int64_t>> steps;
    for (std::int64_t f = 1; f <= highestRoundedRate; ++f) steps.push_back(stepsForRate(f));
    return steps;
  }();
  const std::int64_t f = clamped(frameRate.roundedFPS(), std::int64_t{1}, highestRoundedRate);
  return table[static_cast<std::size_t>(f - 1)];
}

RulerScale RulerScale::choose(const FrameRate& frameRate, double pixelsPerFrame,
                              double minMajorSpacing, double minMinorSpacing,
                              std::int64_t maxSubdivisions) {
  const double w = pixelsPerFrame > 0 && std::isfinite(pixelsPerFrame) ? pixelsPerFrame : 1.0;
  const auto steps = candidateSteps(frameRate);
  const auto wideEnough = [&](std::int64_t step, double spacing) {
    return static_cast<double>(step) * w >= spacing;
  };

  // A NaN spacing makes every comparison false, so nothing is found and the longest step is used.
  const auto major = std::find_if(steps.begin(), steps.end(), [&](std::int64_t step) {
    return wideEnough(step, minMajorSpacing);
  });
  const std::int64_t majorFrames = major != steps.end() ? *major : steps.back();

  // At 24 fps, 6 points per frame, a major step of 24, 10 points and 8 parts: step 1 is only 6
  // points wide, step 2 would make 12 parts, and step 3 fits with 18 points and 8 parts.
  const auto minor = std::find_if(steps.begin(), steps.end(), [&](std::int64_t step) {
    return step < majorFrames && majorFrames % step == 0 && wideEnough(step, minMinorSpacing) &&
           majorFrames / step <= maxSubdivisions;
  });
  return {majorFrames, minor != steps.end() ? *minor : majorFrames};
}

std::vector<RulerTick> TimelineLayout::rulerTicks(const FrameRate& frameRate, double width,
                                                  double minMajorSpacing) const {
  const RulerScale scale = RulerScale::choose(frameRate, pixelsPerFrame, minMajorSpacing,
                                              minorTickSpacing, minorTicksPerMajor);
  const PositionRange visible = visiblePositionRange(width);
  const double minor = static_cast<double>(scale.minorFrames);
  // Rounding outwards makes the multiples just beyond both edges candidates too; the loop drops
  // those more than a point outside.
  const double first = std::floor(visible.lower / minor);
  const double last = std::ceil(visible.upper / minor);
  if (!std::isfinite(first) || !std::isfinite(last)) return {};
  const std::int64_t start = std::max<std::int64_t>(0, roundedToInt64(first));
  const std::int64_t end = std::max<std::int64_t>(0, roundedToInt64(last));
  // The difference counts gaps, one fewer than the candidates, hence the - 1. Both ends are at
  // least 0, so the subtraction cannot overflow.
  if (end < start || end - start > maxTickCandidates - 1) return {};

  const double right = NonNegativeFinite(width);
  std::vector<RulerTick> ticks;
  // Counted from the start, so a view scrolled to the 64-bit limit never steps past it.
  for (std::int64_t n = 0; n <= end - start; ++n) {
    const std::int64_t frame = saturatingMul(start + n, scale.minorFrames);
    const double x = xOfFrame(frame);
    if (x < -1 || x > right + 1) continue;
    // The minor step divides the major one, so the walk lands on every major multiple in its
    // range.
    const bool isMajor = frame % scale.majorFrames == 0;
    ticks.push_back({frame, x, isMajor,
                     isMajor ? std::optional(Timecode::string(frame, frameRate)) : std::nullopt});
  }
  return ticks;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::RulerTick>::operator()(
    const quorvale::RulerTick& t) const noexcept {
  return quorvale::hashValues(t.frame, t.x, t.isMajor, t.label);
}

std::size_t std::hash<quorvale::RulerScale>::operator()(
    const quorvale::RulerScale& s) const noexcept {
  return quorvale::hashValues(s.majorFrames, s.minorFrames);
}
