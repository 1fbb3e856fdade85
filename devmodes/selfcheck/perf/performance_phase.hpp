#pragma once

// The "Performance" phase of the self-check: a real window driven through projects of
// 1,000 and 2,000 photos, each action timed right around itself and its window update, and
// up to six checks of the interface's budgets per project size.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/workspace/workspace.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

struct PerformanceOptions {
  // The project sizes measured, in order; the smallest is the photos the phase needs.
  std::vector<std::int64_t> passSizes{1000, 2000};
  std::chrono::milliseconds playTime{5000};
  std::chrono::milliseconds exportPollInterval{250};
  // How long an export may run before it is cancelled, and how long the cancel may take.
  std::chrono::milliseconds exportLimit{600'000};
  std::chrono::milliseconds cancelLimit{20'000};
  // The pass whose repeated work an outside profiler watches ("QUORVALE_PERF_PROFILE").
  std::optional<std::string> profile;

  // The default sizes and times, with the profiled pass from the process environment.
  static PerformanceOptions fromEnvironment();
};

// The phase, on the photos of `folder`, in the workspace's window; the exported movies go to
// `runFolder`. Fails when the window or workspace goes away, or when the run is interrupted
// while it plays or exports.
selfcheck::Task<std::expected<void, selfcheck::RunError>> measurePerformance(
    selfcheck::SmokeChecks& checks, const selfcheck::Waits& waits, std::filesystem::path folder,
    QPointer<app::Workspace> workspace, QPointer<QWidget> window, std::filesystem::path runFolder,
    PerformanceOptions options);

}  // namespace quorvale::devmodes
