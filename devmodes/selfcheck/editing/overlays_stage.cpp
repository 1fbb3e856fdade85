// The Overlays inspector's two switches: the burn-in drawn into the monitor's picture, the
// watermark given text, and undo turning both off again.

#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/picture_checks.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

StageTask checkOverlays(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase("Overlays");
  // This sample has to be taken before the first edit, as it is the picture the burn-in is
  // measured against.
  auto samplingBefore = monitorSample(context);
  auto before = co_await std::move(samplingBefore);
  if (!before) co_return std::unexpected(before.error());

  // The order matters: largerBurnIn does nothing while there is no burn-in, so the switch must be
  // on before the size is edited. Each call is its own undo step.
  workspaceOf(context).setBurnInEnabled(true);
  workspaceOf(context).updateOverlay(QStringLiteral("Edit Burn-in"), stage_edits::largerBurnIn);
  auto samplingAfter = monitorSample(context);
  auto after = co_await std::move(samplingAfter);
  if (!after) co_return std::unexpected(after.error());
  {
    const auto difference = meanDifference(before->bytes, after->bytes);
    // Needs both the setting in the project and a visible change in the picture. The threshold is
    // low, 0.003, because the text covers a small part of the frame and the mean runs over the
    // whole of it.
    checks.check("turning on the burn-in draws it in the monitor",
                 projectOf(context).overlay.burnIn.has_value() && changed(*before, *after, 0.003),
                 [difference] { return details::difference("difference {:.4f}", difference); });
  }
  workspaceOf(context).setWatermarkEnabled(true);
  {
    // Judged from the project alone; no monitor sample is taken for the watermark.
    const auto& watermark = projectOf(context).overlay.watermark;
    checks.check("turning on the watermark", watermark && !watermark->text.empty());
  }
  // Burn-in on, burn-in size and watermark on make three steps.
  undo(context, 3);
  auto settling = pause(context);
  if (auto settled = co_await std::move(settling); !settled) co_return settled;
  checks.check("undo turns them off again",
               projectOf(context).overlay == context.startProject.overlay);
  co_return StageResult();
}

}  // namespace quorvale::devmodes
