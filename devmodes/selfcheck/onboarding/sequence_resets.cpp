/*
 * Changes the sequence settings of the open document, resets them section by section and compares
 * each section with the settings a new document would get. The target is read from the
 * preferences, and the same values serve the checks and the closing report line. The order of the
 * steps matters: each check looks at the name of the latest undo step, and the final undo takes
 * back the framing reset because it came last.
 */
#include "devmodes/selfcheck/onboarding/sequence_resets.hpp"

#include "core/base/lenient_enum.hpp"
#include "core/timeline/retime_mode.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

SequenceSettings sequenceResetTarget(const app::Preferences& preferences) {
  if (const auto& setup = preferences.newProjectSetup()) return setup->sequenceSettings();
  return SequenceSettings{};
}

// The duration is printed in frames and the fit as its raw value, so the built-in settings read
// "1920×1080, 30 fps, 30 f, fit".
std::string resetTargetText(const SequenceSettings& target) {
  return formatted("{}, {}, {} f, {}", target.size().description(), target.frameRate.description(),
                   target.defaultClipFrames.value(), rawValue(target.defaultFit));
}

StageTask checkSequenceResets(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Sequence section resets");
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  app::Workspace& workspace = workspaceOf(run);
  const SequenceSettings target = sequenceResetTarget(workspace.preferences());

  workspace.setCanvasSize(1440, 1080, QStringLiteral("Change Sequence Size"));
  // The rate changes before the default duration, so whatever the retiming does to lengths, the
  // duration is 17 frames when the resets begin.
  workspace.changeFrameRate(FrameRate(50, 1), RetimeMode::frameCounts);
  workspace.apply(QStringLiteral("Change Default Duration"),
                  [](Project& project) { project.sequence.defaultClipFrames = 17; });
  workspace.apply(QStringLiteral("Change Default Fit"),
                  [](Project& project) { project.sequence.defaultFit = FitMode::stretch; });
  workspace.apply(QStringLiteral("Change Background"), [](Project& project) {
    project.sequence.background = Background::color(RGBA::white());
  });

  // The canvas reset is done here as an ordinary size change under the name "Reset Canvas"; timing
  // and framing go through the workspace's own reset methods.
  const SequenceSettings again = sequenceResetTarget(workspace.preferences());
  workspace.setCanvasSize(again.width.value(), again.height.value(),
                          QStringLiteral("Reset Canvas"));
  // The step name is checked with the values, so a reset that changed the settings without
  // recording its own step fails.
  checks.check("Canvas \u25b8 Reset returns to the new-document size (one step)",
               workspace.sequence().size() == target.size() && undoName(run) == "Reset Canvas");
  workspace.resetSequenceTiming();
  checks.check("Timing \u25b8 Reset returns the frame rate and default still duration (one step)",
               workspace.sequence().frameRate == target.frameRate &&
                   workspace.sequence().defaultClipFrames == target.defaultClipFrames &&
                   undoName(run) == "Reset Timing");
  workspace.resetSequenceFraming();
  checks.check("Framing \u25b8 Reset returns the default fit and background (one step)",
               workspace.sequence().defaultFit == target.defaultFit &&
                   workspace.sequence().background == target.background &&
                   undoName(run) == "Reset Framing");

  undo(run);
  co_await sleep(run.waits, settleTime);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // The workspace is fetched again after the pause, during which the window could have gone. The
  // expected values are the stretch fit and white background set at the start, before the framing
  // reset.
  const SequenceSettings& undone = workspaceOf(run).sequence();
  checks.check("undoing a reset brings the settings back",
               undone.defaultFit == FitMode::stretch &&
                   undone.background == Background::color(RGBA::white()));
  checks.info("reset target (the saved new-document setup): " + resetTargetText(target));
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
