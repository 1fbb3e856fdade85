/*
 * Computes the highlighted rectangle around a tour target and finds a place for the callout next
 * to it. Placement shrinks the bounds to a safe area, tries the caller's edges in order, slides
 * the first fit into that area and then aims the arrow from the final frame. If no edge fits, the
 * callout goes over the target without an arrow. The file-local helpers expect sanitised values,
 * so the public functions clean their input before calling them.
 */
#include "core/editor/tour_geometry.hpp"

#include <algorithm>

#include "core/base/numeric.hpp"

namespace quorvale::TourGeometry {
namespace {

double nonNegative(double length) {
  // The finite check comes first because std::max would pass a NaN first argument through.
  return std::max(finiteOrZero(length), 0.0);
}

// The callout's origin brought inside the safe area; a callout larger than the area ends at
// its top-left corner.
Point clampedInto(const Rect& safe, Point origin, Size size) {
  // The outer max lets the top-left corner win: a width of 120 in a safe area from 0 to 100 gives
  // min(10, -20) = -20, then 0. std::clamp would be undefined with such crossed bounds.
  return {std::max(safe.minX(), std::min(origin.x, safe.maxX() - size.width)),
          std::max(safe.minY(), std::min(origin.y, safe.maxY() - size.height))};
}

// The origin on one side of the target, when the callout fits there (every test inclusive).
std::optional<Point> candidate(CalloutEdge edge, Size size, const Rect& target, const Rect& safe,
                               double gap) {
  // Along the edge's own axis both ends are tested, as the target may lie outside the safe area.
  // Across it only the size counts, because clampedInto slides the callout afterwards.
  switch (edge) {
    case CalloutEdge::top: {
      const double y = target.minY() - gap - size.height;
      if (y >= safe.minY() && y + size.height <= safe.maxY() && size.width <= safe.width)
        return Point{target.midX() - size.width / 2, y};
      return std::nullopt;
    }
    case CalloutEdge::bottom: {
      const double y = target.maxY() + gap;
      if (y + size.height <= safe.maxY() && y >= safe.minY() && size.width <= safe.width)
        return Point{target.midX() - size.width / 2, y};
      return std::nullopt;
    }
    case CalloutEdge::leading: {
      const double x = target.minX() - gap - size.width;
      if (x >= safe.minX() && x + size.width <= safe.maxX() && size.height <= safe.height)
        return Point{x, target.midY() - size.height / 2};
      return std::nullopt;
    }
    case CalloutEdge::trailing: {
      const double x = target.maxX() + gap;
      if (x + size.width <= safe.maxX() && x >= safe.minX() && size.height <= safe.height)
        return Point{x, target.midY() - size.height / 2};
      return std::nullopt;
    }
    case CalloutEdge::inside:
      break;
  }
  return std::nullopt;
}

// The anchor along one axis of the callout (start, length) aimed at the target (start, length).
double alongAxis(double calloutStart, double calloutLength, double targetStart, double targetLength,
                 double inset) {
  // Too short for both insets, the clamp below would have crossed bounds, so the midpoint is used.
  if (calloutLength < 2 * inset) return calloutStart + calloutLength / 2;
  const double lo = std::max(calloutStart, targetStart);
  const double hi = std::min(calloutStart + calloutLength, targetStart + targetLength);
  // Aims at the middle of the shared stretch, or at the target's centre if there is none. A
  // callout from 100 to 300 and a target from 250 to 400 share 250 to 300, so the aim is 275.
  const double aim = lo <= hi ? (lo + hi) / 2 : targetStart + targetLength / 2;
  return std::clamp(aim, calloutStart + inset, calloutStart + calloutLength - inset);
}

}  // namespace

Rect spotlight(const Rect& target, const Rect& bounds, double outset) {
  const double grow = finiteOrZero(outset);
  // A negative inset grows the rectangle, so a negative outset shrinks it.
  return target.sanitized().insetBy(-grow, -grow).intersection(bounds.sanitized()).value_or(Rect());
}

CalloutPlacement placeCallout(Size size, const Rect& target, const Rect& bounds,
                              std::span<const CalloutEdge> edges, double gap, double margin) {
  size = size.sanitized();
  const Rect t = target.sanitized();
  const Rect b = bounds.sanitized();
  const double g = finiteOrZero(gap);
  const double m = nonNegative(margin);
  // Limiting the margin to half of each side keeps the area from turning inside out: a height of
  // 30 with margin 20 is inset by 15.
  const Rect safe = b.insetBy(std::min(b.width / 2, m), std::min(b.height / 2, m));

  for (CalloutEdge edge : edges) {
    const std::optional<Point> origin = candidate(edge, size, t, safe, g);
    if (!origin) continue;
    const Rect frame(clampedInto(safe, *origin, size), size);
    return {frame, edge, arrowAnchor(edge, frame, t, 18)};
  }

  const Rect r = t.intersection(safe).value_or(safe);
  // Puts the callout at the end of the target nearer the middle of the safe area: at its bottom
  // when the target sits high, otherwise at its top.
  const double y = safe.midY() > r.midY() ? r.maxY() - size.height - g : r.minY() + g;
  const Point origin{r.midX() - size.width / 2, y};
  return {Rect(clampedInto(safe, origin, size), size), CalloutEdge::inside, std::nullopt};
}

std::optional<Point> arrowAnchor(CalloutEdge edge, const Rect& callout, const Rect& target,
                                 double inset) {
  const Rect c = callout.sanitized();
  const Rect t = target.sanitized();
  const double i = nonNegative(inset);
  switch (edge) {
    case CalloutEdge::top:
    case CalloutEdge::bottom: {
      const double x = alongAxis(c.x, c.width, t.x, t.width, i);
      // A callout above the target points down from its bottom side, and one below points up from
      // its top side.
      return Point{x, edge == CalloutEdge::top ? c.maxY() : c.minY()};
    }
    case CalloutEdge::leading:
    case CalloutEdge::trailing: {
      const double y = alongAxis(c.y, c.height, t.y, t.height, i);
      return Point{edge == CalloutEdge::leading ? c.maxX() : c.minX(), y};
    }
    case CalloutEdge::inside:
      break;
  }
  return std::nullopt;
}

}  // namespace quorvale::TourGeometry
