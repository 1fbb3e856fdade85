#include "app/panels/timeline_metrics.hpp"

#include <algorithm>

#include "app/editor/editor_state.hpp"

namespace quorvale::app {

TimelineMetrics TimelineMetrics::forSize(TextSize size) {
  TimelineMetrics m;
  m.scale = app::scale(size);
  m.rulerHeight = EditorState::rulerHeight(size);
  m.clipLaneTop = EditorState::clipLaneTop(size);
  m.clipLaneHeight = EditorState::clipLaneHeight(size);
  m.soundtrackLaneTop = EditorState::soundtrackLaneTop(size);
  m.soundtrackLaneHeight = scaledLength(44, size);
  m.clipBodyTop = m.clipLaneTop + 1;
  m.clipBodyHeight = m.clipLaneHeight - 2;
  m.labelThreshold = scaledLength(90, size) - 40;
  // The clip's width comes from the zoom, not the text size, and the name is elided to the band:
  // past the medium size a larger minimum would only take names off clips that showed them.
  m.nameBandMinWidth = std::min(scaledLength(64, size), scaledLength(64, TextSize::medium));
  m.smallFont = scaledFontSize(10, size);
  m.largeFont = scaledFontSize(11, size);
  m.headerWidth = scaledLength(64, size);
  return m;
}

}  // namespace quorvale::app
