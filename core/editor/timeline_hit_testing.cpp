// The parts of the timeline geometry that look clips up: drawing ranges, hit tests and drop
// slots. Each finds its clips by bisection, never by walking the clip list.
#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"
#include "core/editor/timeline_layout.hpp"

namespace quorvale {

namespace {

// The whole frame a position lies in; floor(p) is whole, so rounding only brings it into the
// 64-bit range (a NaN gives 0).
std::int64_t frameOf(double position) {
  return roundedToInt64(std::floor(position));
}

// Does no range check: the index must come from a lookup on this same, non-empty timeline.
std::int64_t clipLength(const TimelineIndex& index, std::int64_t clipIndex) {
  return index.clips()[static_cast<std::size_t>(clipIndex)].durationFrames;
}

}  // namespace

// Out-of-range slots are clamped: a negative one stands at the first clip, one at or past the clip
// count at the end of the timeline.
double TimelineLayout::xOfSlot(std::int64_t slot, const TimelineIndex& index) const {
  if (slot < index.clipCount()) return xOfFrame(index.startFrame(std::max<std::int64_t>(slot, 0)));
  return xOfFrame(index.totalFrames());
}

ClipIndexRange TimelineLayout::visibleClipRange(double width, const TimelineIndex& index) const {
  if (index.clipCount() == 0) return {};
  const PositionRange visible = visiblePositionRange(width);
  // Must come before the lookups, which would otherwise settle on an end clip for a view that
  // shows none.
  if (visible.upper < 0 || visible.lower >= static_cast<double>(index.totalFrames())) return {};
  const std::int64_t first = index.clipIndex(frameOf(visible.lower)).value_or(0);
  // The upper end is rounded up and the result is half-open: with 10-frame clips, positions 15 to
  // 40 give clips 1 to 4, so {1, 5}.
  const std::int64_t last = index.clipIndex(roundedToInt64(std::ceil(visible.upper))).value_or(0);
  return {first, last + 1};
}

TimelineHit TimelineLayout::hitTest(double x, double yFraction, const TimelineIndex& index) const {
  const double p = positionAtX(x);
  if (index.clipCount() == 0 || !std::isfinite(p)) return TimelineHit::empty();

  // Checked before the clips, so in this band a transition wins over the trim handle beneath it. A
  // NaN height fails the comparison and goes on to the clips.
  if (yFraction <= transitionBand) {
    const std::int64_t c = index.clipIndex(frameOf(p)).value_or(0);
    // The cuts at the clip's left and right edges. The left one is tried first and wins where both
    // are in reach.
    for (const std::int64_t cut : {c - 1, c}) {
      const auto transition = index.cutTransition(cut);
      if (!transition) continue;
      const double halfWidth =
          std::max(minTransitionHitWidth / 2,
                   static_cast<double>(transition->length()) * pixelsPerFrame / 2);
      if (std::abs(x - xOfFrame(transition->cutFrame)) <= halfWidth)
        return TimelineHit::transition(cut);
    }
  }

  const double total = static_cast<double>(index.totalFrames());
  // Past the end, only the outer half of the last clip's handle can be hit: up to 4 points for an
  // 8-point handle.
  if (p < 0 || p >= total) {
    const double endX = xOfFrame(index.totalFrames());
    const std::int64_t last = index.clipCount() - 1;
    if (p >= 0 && x >= endX) {
      const double third = static_cast<double>(clipLength(index, last)) * pixelsPerFrame / 3;
      if (x - endX <= std::min(trimHandleWidth, third) / 2) return TimelineHit::trimHandle(last);
    }
    return TimelineHit::empty();
  }

  const auto i = index.clipIndexContaining(frameOf(p));
  if (!i) return TimelineHit::empty();
  const double toRightEdge = xOfFrame(index.endFrame(*i)) - x;
  const double third = static_cast<double>(clipLength(index, *i)) * pixelsPerFrame / 3;
  // Capped at a third so that a short clip keeps a body to press: 15 points wide, it has a 5-point
  // handle.
  if (toRightEdge <= std::min(trimHandleWidth, third)) return TimelineHit::trimHandle(*i);
  return TimelineHit::clip(*i);
}

std::int64_t TimelineLayout::dropSlot(double x, const TimelineIndex& index) const {
  if (index.clipCount() == 0) return 0;
  const double p = positionAtX(x);
  if (!std::isfinite(p) || p < 0) return 0;
  if (p >= static_cast<double>(index.totalFrames())) return index.clipCount();
  const auto i = index.clipIndexContaining(frameOf(p));
  if (!i) return index.clipCount();
  const double midpoint =
      static_cast<double>(index.startFrame(*i)) + static_cast<double>(clipLength(index, *i)) * 0.5;
  // The midpoint itself counts as the right half: on a 10-frame first clip, position 4.9 gives
  // slot 0 and 5 gives slot 1.
  return p < midpoint ? *i : *i + 1;
}

}  // namespace quorvale
