#pragma once

// The "Playback benchmark" phase: a folder of photos played as a timelapse of one frame per
// photo for a while at the Auto, Half and Full monitor qualities, with what the real playback
// engine achieved printed for each. It measures only: no check, no count.

#include <QPointer>
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/playback/playback_stats.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/pixel_size.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

struct PlaybackBenchmarkTimes {
  std::chrono::milliseconds play{5000};
  std::chrono::milliseconds pause{500};
  std::chrono::milliseconds idleLimit{10'000};
};

// One quality's report after its prefix: "Half Resolution (960×540): 120 frames due in 5 s,
// 118 presented (98%), 2 dropped, 12.5 ms average render"; C-locale digits.
std::string playbackBenchmarkLine(std::string_view qualityTitle, const PixelSize& renderSize,
                                  const app::PlaybackStats& stats);

// Fails only when the run is interrupted while it plays or pauses, or the workspace goes away.
selfcheck::Task<std::expected<void, selfcheck::RunError>> benchmarkPlayback(
    selfcheck::SmokeChecks& checks, const selfcheck::Waits& waits, std::filesystem::path folder,
    QPointer<app::Workspace> workspace, PlaybackBenchmarkTimes times = {});

}  // namespace quorvale::devmodes
