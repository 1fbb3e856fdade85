/*
 * Works out the panes' sizes on screen from the layout's size, the stored sizes and the text
 * scale. The order matters: the timeline is settled first and the row gets the remaining height,
 * then the bin, then the inspector within what the bin left, and the monitor takes the rest. The
 * drag methods reuse the limits and widths that make stored, so they need a geometry it has
 * filled.
 */
#include "app/shell/panels_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::app {

namespace {

// Raised to the minimum first, then lowered to the bound; a size that is not a number (a
// damaged preferences file) reads as the minimum.
double clampPane(double size, double minimum, double bound) {
  if (std::isnan(size)) return minimum;
  return std::min(bound, std::max(minimum, size));
}

}  // namespace

PanelsGeometry PanelsGeometry::make(double width, double height, const StoredPaneSizes& stored,
                                    double scale) {
  PanelsGeometry g;
  g.scale = scale;
  g.width = width;
  g.height = height;
  const double inner = height - 2 * padding;
  // Kept from falling below the minimum, because the bound wins in clampPane: at height 300 and
  // scale 1, 292 - 4 - 260 is only 28, so the limit is 170.
  g.timelineLimit = std::max(g.minimumTimeline(), inner - handle - minimumRow);
  g.timelineHeight = clampPane(stored.timelineHeight * scale, g.minimumTimeline(), g.timelineLimit);
  g.rowHeight = inner - handle - g.timelineHeight;

  g.sideLimit = std::max(g.minimumBin(), width - 2 * padding - 2 * handle - g.minimumMonitor());
  // At width 1100 and scale 1 the side limit is 704, so the bin may take 444, which leaves the
  // inspector its 260.
  const double binLimit = std::max(g.minimumBin(), g.sideLimit - g.minimumInspector());
  g.binWidth = clampPane(stored.binWidth * scale, g.minimumBin(), binLimit);
  const double inspectorLimit = std::max(g.minimumInspector(), g.sideLimit - g.binWidth);
  g.inspectorWidth = clampPane(stored.inspectorWidth * scale, g.minimumInspector(), inspectorLimit);
  g.monitorWidth = width - 2 * padding - 2 * handle - g.binWidth - g.inspectorWidth;
  return g;
}

// Bounded by the inspector's present width, not its minimum, so the drag doesn't squeeze it.
double PanelsGeometry::draggedBin(double origin, double translation) const {
  return clampPane(origin + translation, minimumBin(),
                   std::max(minimumBin(), sideLimit - inspectorWidth));
}

double PanelsGeometry::draggedInspector(double origin, double translation) const {
  return clampPane(origin - translation, minimumInspector(),
                   std::max(minimumInspector(), sideLimit - binWidth));
}

double PanelsGeometry::draggedTimeline(double origin, double translation) const {
  return clampPane(origin - translation, minimumTimeline(), timelineLimit);
}

}  // namespace quorvale::app
