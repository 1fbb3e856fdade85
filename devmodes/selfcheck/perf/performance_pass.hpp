#pragma once

// One pass of the performance phase over an N-clip project, and its steps in the order they
// run. Each step reports its own lines and checks and fails only when the window went away or
// the run is interrupted where the phase may stop.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "app/exporting/export_session.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/uuid.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"
#include "devmodes/selfcheck/perf/performance_phase.hpp"

namespace quorvale::devmodes::perf {

using StepResult = std::expected<void, selfcheck::RunError>;

struct Pass {
  selfcheck::SmokeChecks& checks;
  const selfcheck::Waits& waits;
  QPointer<app::Workspace> workspace;
  QPointer<QWidget> window;
  QWidget* content = nullptr;  // the window's content, where the finders look
  const PerformanceOptions& options;
  std::filesystem::path runFolder;
  std::int64_t size = 0;      // N
  std::vector<Uuid> clipIDs;  // the project's clips in timeline order, once it is built

  // The error that ends the phase when the window or workspace went away.
  std::optional<selfcheck::RunError> lost() const;
  // Both, while they live; test `lost` after every wait first (a stray loss throws).
  app::Workspace& space() const;
  QWidget& view() const;
  // The sentence of a check of this pass: N, then the rest.
  std::string sentence(std::string_view rest) const;
};

// The pass's first N photos imported and built into the workspace's project, and the timings
// of the import and the first full redraw.
selfcheck::Task<StepResult> importAndBuild(Pass& pass,
                                           const std::vector<std::filesystem::path>& photos);
// The timeline drawn at fit and zoomed in; nothing is changed.
void timeTimelineDrawing(Pass& pass);
// Clicks, select all and none and trim steps, and their check.
void timeClicksAndTrims(Pass& pass);
// Grid, then list.
selfcheck::Task<StepResult> timeBinScrolling(Pass& pass);
// An edit of every clip from the inspector, its check, the undo and its check.
void timeInspectorEdit(Pass& pass);
// Repeated work for an outside profiler, when the options name this pass.
void profilingStretch(Pass& pass);
selfcheck::Task<StepResult> measurePlayback(Pass& pass);
selfcheck::Task<StepResult> timeExport(Pass& pass);

// An export run on `session` watched until it ends: the footprint sampled at each poll, the
// run cancelled after the options' limit. Its check and line, then the session reset and
// `movie` removed. `start` starts the run.
selfcheck::Task<StepResult> watchExport(Pass& pass, app::ExportSession& session,
                                        std::function<void()> start,
                                        const std::filesystem::path& movie);

}  // namespace quorvale::devmodes::perf
