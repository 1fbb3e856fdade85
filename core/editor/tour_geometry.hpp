#pragma once

// Where the guided tour cuts its spotlight and puts a step's callout. All rectangles are in
// the tour overlay's space: origin top left, y growing downward.

#include <optional>
#include <span>

#include "core/base/geometry.hpp"
#include "core/editor/tour_step.hpp"

namespace quorvale {

struct CalloutPlacement {
  Rect frame;  // always of the requested callout size
  CalloutEdge edge = CalloutEdge::inside;
  std::optional<Point> arrowAnchor;  // where the arrow meets the callout; none for inside

  bool operator==(const CalloutPlacement&) const = default;
};

// Caller values are taken as sanitised: NaN and infinite coordinates count as 0, negative
// sizes as 0, and a negative margin or inset as 0, so every result is finite.
namespace TourGeometry {

// The target grown by `outset` on every side and cut to the bounds; the zero rectangle when
// nothing of it lies inside them.
Rect spotlight(const Rect& target, const Rect& bounds, double outset);

// The callout of `size` beside the target on the first of `edges` with room for it inside the
// bounds less `margin`, `gap` away from the target; over the target when no edge has room.
CalloutPlacement placeCallout(Size size, const Rect& target, const Rect& bounds,
                              std::span<const CalloutEdge> edges, double gap, double margin);

// Where the arrow of a callout on `edge` meets the callout: on the side facing the target,
// aimed at the target but at least `inset` from the callout's corners. None for inside.
std::optional<Point> arrowAnchor(CalloutEdge edge, const Rect& callout, const Rect& target,
                                 double inset);

}  // namespace TourGeometry
}  // namespace quorvale
