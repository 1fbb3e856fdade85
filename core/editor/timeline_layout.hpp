#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/clamping.hpp"
#include "core/base/frame_rate.hpp"
#include "core/editor/ruler.hpp"
#include "core/editor/timeline_hit.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

// A half-open range of clip indices.
struct ClipIndexRange {
  std::int64_t start = 0;
  std::int64_t end = 0;

  constexpr bool isEmpty() const { return end <= start; }
  constexpr bool operator==(const ClipIndexRange&) const = default;
};

// A closed range of fractional frame positions.
struct PositionRange {
  double lower = 0;
  double upper = 0;

  constexpr bool operator==(const PositionRange&) const = default;
};

// The timeline view's horizontal geometry: zoom, scroll and the blank space before frame 0,
// in view points with x growing to the right. A position is a fractional frame number (frame
// 0 starts at position 0). Every answer is a pure function of these three numbers and, where
// clips matter, of a timeline index; clips are found by bisection, so each call is logarithmic
// in the number of clips and fit for every mouse move.
//
// Widths that are negative or not finite count as 0.
struct TimelineLayout {
  struct ZoomRange {
    double lower;
    double upper;
  };
  static constexpr ZoomRange zoomRange{0.005, 120.0};
  // The top share of the clip lane that belongs to transitions.
  static constexpr double transitionBand = 0.4;
  static constexpr double minTransitionHitWidth = 12;  // points, half on each side of a cut
  static constexpr double trimHandleWidth = 8;         // points

  ClampedDouble<zoomRange.lower, zoomRange.upper> pixelsPerFrame = 6.0;  // NaN gives the lower end
  NonNegativeFinite scrollX = 0.0;  // how far the content is scrolled left, in points
  Finite leadingInset = 10.0;       // may be negative

  // Coordinates.
  double positionAtX(double x) const;
  double xOfPosition(double position) const;
  double xOfFrame(std::int64_t frame) const;
  // The x of a frame in content coordinates (no scroll), from `originX`.
  double contentX(std::int64_t frame, double originX) const;
  PositionRange visiblePositionRange(double width) const;
  // The whole frame under x, clamped into the timeline (0 for an empty one).
  std::int64_t frameAtX(double x, std::int64_t totalFrames) const;
  // Where the drop indicator of an insertion slot is drawn: the start of clip `slot`, or the
  // end of the timeline for a slot past the last clip.
  double xOfSlot(std::int64_t slot, const TimelineIndex& index) const;
  // The clips to draw in a view of `width` points.
  ClipIndexRange visibleClipRange(double width, const TimelineIndex& index) const;

  // Zoom and scroll. Each answers a new layout; scroll offsets that come out negative or not
  // finite become 0.
  // The zoom changed (and clamped) so that the position under `anchorX` stays under it.
  TimelineLayout zoomed(double newPixelsPerFrame, double anchorX) const;
  TimelineLayout zoomedBy(double factor, double anchorX) const;
  // The zoom at which the whole timeline fills the width between the insets, unscrolled.
  static TimelineLayout fitting(std::int64_t totalFrames, double width, double leadingInset,
                                double trailingInset);
  // The scroll limited so that the content (with a trailing inset) never scrolls off.
  TimelineLayout clamped(std::int64_t totalFrames, double width, double trailingInset) const;
  // Scrolled so that the frame lands at x = margin when it lies outside margin...width-margin.
  TimelineLayout revealing(std::int64_t frame, double width, double margin) const;
  // The scroll that keeps a playing playhead in view, paging ahead in the playing direction.
  TimelineLayout followingPlayhead(std::int64_t playheadFrame, bool forward, double width,
                                   double margin) const;
  // The zoom slider's position 0...1 (logarithmic between the fit zoom, at most 60, and the
  // upper end of the zoom range) and its inverse.
  static double zoomPosition(double pixelsPerFrame, double fitPixelsPerFrame);
  static double pixelsPerFrameForZoom(double position, double fitPixelsPerFrame);
  // A clip length after its right edge was dragged by dx points: whole frames, halves away
  // from zero, at least 1. A non-finite dx leaves the length (at least 1) as it was.
  std::int64_t trimmedDuration(std::int64_t duration, double dx) const;

  // The ticks of the visible part of the ruler, in order: at most 20,000 candidate ticks are
  // walked, and a view that would need more shows none.
  std::vector<RulerTick> rulerTicks(const FrameRate& frameRate, double width,
                                    double minMajorSpacing) const;

  // What the point at x lands on; `yFraction` is its height in the clip lane as a share of
  // the lane, 0 at the top edge.
  TimelineHit hitTest(double x, double yFraction, const TimelineIndex& index) const;
  // The insertion slot 0...clip count for a drop or reorder at x.
  std::int64_t dropSlot(double x, const TimelineIndex& index) const;

  bool operator==(const TimelineLayout&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::TimelineLayout> {
  std::size_t operator()(const quorvale::TimelineLayout& l) const noexcept;
};
