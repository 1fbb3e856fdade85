#pragma once

// Workspace options for the application's benchmarks: frames are "rendered" at once as a small
// picture, nothing is decoded ahead, nothing plays by itself and the soundtrack goes to a null
// output, so a benchmark measures the GUI thread's own work.

#include <QImage>

#include "app/platform/audio_output.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::bench {

inline app::WorkspaceOptions quietWorkspaceOptions() {
  app::WorkspaceOptions options;
  options.playback.timer = false;
  options.playback.render = [](std::int64_t, const RenderPlan&, PixelSize) {
    return QImage(16, 9, QImage::Format_RGBA8888);
  };
  options.playback.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize,
                                 std::stop_token) {};
  options.playback.soundtrack.makeOutput = [] {
    return app::makeNullAudioOutput([] { return 0.0; });
  };
  return options;
}

}  // namespace quorvale::bench
