#include "app/panels/timeline_metrics.hpp"

#include "app/workspace/editor_state.hpp"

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
  m.nameBandMinWidth = scaledLength(64, size);
  m.smallFont = scaledFontSize(10, size);
  m.largeFont = scaledFontSize(11, size);
  m.headerWidth = scaledLength(64, size);
  return m;
}

}  // namespace quorvale::app
