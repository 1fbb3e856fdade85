#pragma once

// Where the four panels of a document window go: the bin, the monitor and the inspector in a
// row, the timeline below it. The stored pane sizes are in units of the small text size; on
// screen they are scaled by the text size and clamped so every panel keeps its minimum. When
// space runs short the inspector gives way first, then the bin.

namespace quorvale::app {

struct StoredPaneSizes {
  double binWidth = 300;
  double inspectorWidth = 320;
  double timelineHeight = 270;

  bool operator==(const StoredPaneSizes&) const = default;
};

struct PanelsGeometry {
  static constexpr double padding = 4;       // on every edge of the layout
  static constexpr double handle = 4;        // thickness of a split handle
  static constexpr double minimumRow = 260;  // height of the row above the timeline, unscaled

  double scale = 1;
  double width = 0;  // of the whole layout, padding included
  double height = 0;
  double binWidth = 0;
  double monitorWidth = 0;
  double inspectorWidth = 0;
  double timelineHeight = 0;
  double rowHeight = 0;
  // The upper bounds the drags clamp to.
  double sideLimit = 0;  // bin and inspector together
  double timelineLimit = 0;

  static PanelsGeometry make(double width, double height, const StoredPaneSizes& stored,
                             double scale);

  double minimumBin() const { return 220 * scale; }
  double minimumMonitor() const { return 380 * scale; }
  double minimumInspector() const { return 260 * scale; }
  double minimumTimeline() const { return 170 * scale; }

  // The new size on screen of the pane a handle resizes, from the pane's size when the drag
  // began and the drag's translation (positive rightwards and downwards).
  double draggedBin(double origin, double translation) const;
  double draggedInspector(double origin, double translation) const;
  double draggedTimeline(double origin, double translation) const;

  bool operator==(const PanelsGeometry&) const = default;
};

}  // namespace quorvale::app
