#pragma once

// The rows of the timeline at a text size: one table that the drawing, the mouse bands and the
// track headers share, so the headers line up with the lanes they name.

#include "app/settings/text_size.hpp"

namespace quorvale::app {

struct TimelineMetrics {
  double scale = 1.0;
  double rulerHeight = 26;
  double clipLaneTop = 34;
  double clipLaneHeight = 68;
  double soundtrackLaneTop = 110;
  double soundtrackLaneHeight = 44;
  double clipBodyTop = 35;
  double clipBodyHeight = 66;
  // A clip this much wider than its thumbnail gets its name and length beside it.
  double labelThreshold = 50;
  // A clip at least this wide gets its name on a band over the thumbnail.
  double nameBandMinWidth = 64;
  double smallFont = 10;
  double largeFont = 11;
  // The track header column beside the lanes.
  double headerWidth = 64;

  static TimelineMetrics forSize(TextSize size);

  bool operator==(const TimelineMetrics&) const = default;
};

}  // namespace quorvale::app
