// The editing, inspector, export and menu stages, run against the main run's window.

#include "devmodes/selfcheck/editing/m2b_driver.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

selfcheck::Task<Step> editingPhase(RunState& run) {
  auto stages = runM2b(run.checks, run.workspace, run.window, run.undo, run.runFolder, run.waits);
  if (auto ran = co_await std::move(stages); !ran) co_return std::unexpected(ran.error());
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
