#pragma once

// Lets a rendered window come to rest before its picture is taken: six passes of layout and
// paint, each followed by waits for what the window's workspaces still compute (the waveform,
// the monitor's frame) and for the process's thumbnail loads, then one last layout and paint.

#include <QWidget>
#include <chrono>
#include <span>

namespace quorvale::app {
class Workspace;
}

namespace quorvale::devmodes::snapshots {

struct SettleLimits {
  int passes = 6;
  std::chrono::milliseconds waveform{60'000};
  std::chrono::milliseconds playback{10'000};
  std::chrono::milliseconds playbackPoll{10};
  std::chrono::milliseconds thumbnails{20'000};
  std::chrono::milliseconds thumbnailPoll{20};
  std::chrono::milliseconds pause{60};
};

// What a settle did, for tests.
struct SettleCounts {
  int layoutRounds = 0;
  int pauses = 0;
};

void settle(QWidget& window, std::span<app::Workspace* const> workspaces,
            const SettleLimits& limits = {}, SettleCounts* counts = nullptr);

}  // namespace quorvale::devmodes::snapshots
