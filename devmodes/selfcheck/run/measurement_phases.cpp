// The run's steps that measure: the playback benchmark and the performance phase on the
// folders the environment names.

#include "devmodes/selfcheck/perf/performance_phase.hpp"
#include "devmodes/selfcheck/perf/playback_benchmark.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using selfcheck::Task;

Task<Step> playbackBenchmarkPhase(RunState& run) {
  const RunEnvironment environment = RunEnvironment::current();
  if (!environment.benchImages) co_return Course::goOn;
  auto benchmark =
      benchmarkPlayback(run.checks, run.waits, *environment.benchImages, run.workspace);
  if (auto done = co_await std::move(benchmark); !done) co_return std::unexpected(done.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

Task<Step> performancePhase(RunState& run) {
  const RunEnvironment environment = RunEnvironment::current();
  if (!environment.perfImages) co_return Course::goOn;
  auto measuring =
      measurePerformance(run.checks, run.waits, *environment.perfImages, run.workspace, run.window,
                         run.runFolder, PerformanceOptions::fromEnvironment());
  if (auto done = co_await std::move(measuring); !done) co_return std::unexpected(done.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
