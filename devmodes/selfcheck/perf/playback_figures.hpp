#pragma once

// What a play run's statistics come to in the lines people read: the share of due frames
// presented (against at least one due frame), the frames dropped (never below 0) and the
// average render time (0 without a render).

#include <cstdint>

#include "app/playback/playback_stats.hpp"

namespace quorvale::devmodes::perf {

struct PlaybackFigures {
  std::int64_t due = 0;
  std::int64_t presented = 0;
  double percent = 0;
  std::int64_t dropped = 0;
  double averageRenderMs = 0;

  bool operator==(const PlaybackFigures&) const = default;
};

inline PlaybackFigures figuresOf(const app::PlaybackStats& stats) {
  PlaybackFigures figures;
  figures.due = stats.dueFrames;
  figures.presented = stats.presentedFrames;
  figures.percent = static_cast<double>(stats.presentedFrames) * 100.0 /
                    static_cast<double>(stats.dueFrames > 1 ? stats.dueFrames : 1);
  figures.dropped = stats.droppedFrames();
  figures.averageRenderMs =
      stats.renders > 0 ? stats.renderSeconds / static_cast<double>(stats.renders) * 1000.0 : 0.0;
  return figures;
}

}  // namespace quorvale::devmodes::perf
