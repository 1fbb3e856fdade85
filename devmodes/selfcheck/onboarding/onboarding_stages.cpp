/*
 * Runs the onboarding stages from a table, one at a time on the same window, as a single step of
 * the main run. The project is copied before the first stage and put back after the last. An
 * error, or a window lost between stages, returns at once and skips the restore.
 */
#include "devmodes/selfcheck/onboarding/onboarding_stages.hpp"

#include <array>

#include "devmodes/selfcheck/onboarding/access_grants.hpp"
#include "devmodes/selfcheck/onboarding/cache_watermark_resets.hpp"
#include "devmodes/selfcheck/onboarding/export_notice.hpp"
#include "devmodes/selfcheck/onboarding/guides_export_frame.hpp"
#include "devmodes/selfcheck/onboarding/help_shortcuts.hpp"
#include "devmodes/selfcheck/onboarding/sample_project.hpp"
#include "devmodes/selfcheck/onboarding/tour_checks.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/textsize/text_size_stages.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

using Stage = StageTask (*)(RunState&);

// Gives this stage the signature the table needs, passing on the parts of the run it takes and
// answering with an empty result.
StageTask checkTextSizeMenu(RunState& run) {
  auto stage = checkTextSizeMenuAndTimeline(run.checks, run.waits, run.workspace, run.window);
  co_await std::move(stage);
  co_return StageResult{};
}

// In this order: each stage starts from what the one before it left.
constexpr std::array<Stage, 8> stages{
    &checkTour,          &checkHelpAndShortcuts,
    &checkTextSizeMenu,  &checkAccessGrants,
    &checkSampleProject, &checkGuidesAndExportFrame,
    &checkExportNotice,  &checkPreviewCacheWatermarkAndResets,
};

}  // namespace

Task<Step> onboardingStages(RunState& run) {
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const Project start = workspaceOf(run).project();
  for (const Stage stage : stages) {
    auto running = stage(run);
    if (auto ran = co_await std::move(running); !ran) co_return std::unexpected(ran.error());
    // Checked after every stage, because the next stage and the final restore both reach for the
    // workspace.
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
  }
  workspaceOf(run).replaceProject(start, QStringLiteral("Restore"));
  co_await sleep(run.waits, settleTime);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
