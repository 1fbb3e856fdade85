// The Audio inspector's soundtrack commands: Fit Clips to Audio to the playable length, a
// volume drag as one step, Remove Soundtrack, and undo bringing it back and walking the drag
// back; everything undone.

#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

constexpr std::string_view phase = "Audio";

// The soundtrack's volume, −1 without one.
double volumeOf(const Project& project) {
  return project.soundtrack ? project.soundtrack->volume.value() : -1.0;
}

}  // namespace

StageTask checkAudio(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase(phase);
  // Without a soundtrack the stage records a failed check and ends with a plain result, so the
  // failure shows in the checks and not as a stage error.
  if (!projectOf(context).soundtrack) {
    checks.check("a soundtrack is set for the audio checks", false);
    co_return StageResult();
  }

  // This edit is the first of the two steps that the later double undo takes back. The soundtrack
  // is tested again after it because the next step reads the playable length straight from the
  // optional.
  workspaceOf(context).updateSoundtrack(QStringLiteral("Setup"), stage_edits::trimSoundtrack);
  if (!holdsWhatStageUses(context, phase, projectOf(context).soundtrack.has_value()))
    co_return StageResult();
  // Read after the setup edit and before the fit, so the expected total doesn't depend on what the
  // fit did.
  const double playable = projectOf(context).soundtrack->playableSeconds();
  {
    const bool fitted = workspaceOf(context).fitClipsToAudio();
    const std::int64_t total = workspaceOf(context).index().totalFrames();
    // Both sides are whole frames at the sequence's own rate, which is why the check can ask for
    // equality without a tolerance.
    const std::int64_t expected =
        workspaceOf(context).sequence().frameRate.framesForSeconds(playable);
    checks.check("Fit Clips to Audio matches the soundtrack's playable length exactly",
                 fitted && total == expected,
                 [total, playable] { return details::framesForSeconds(total, playable); });
  }
  // Takes back the fit and the setup edit, leaving the volume drag to start from the soundtrack
  // the run began with.
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Used only in the last check's failure text; that check compares whole soundtracks.
  const double volumeBefore = volumeOf(projectOf(context));
  // Both values fall inside one transaction, so 0.3 is only passed through and a single undo step
  // ends at 0.4.
  workspaceOf(context).beginTransaction(QStringLiteral("Change Volume"));
  for (const double volume : {0.3, 0.4})
    workspaceOf(context).setSoundtrackVolume(QStringLiteral("Change Volume"), volume);
  workspaceOf(context).endTransaction();
  {
    const std::string name = undoName(context);
    const double volume = volumeOf(projectOf(context));
    checks.check("a volume drag is one undo step",
                 name == "Change Volume" && projectOf(context).soundtrack && volume == 0.4,
                 [&] { return details::quotedLabel("", name) + ", volume " + realText(volume); });
  }
  workspaceOf(context).removeSoundtrack();
  checks.check("Remove Soundtrack",
               !projectOf(context).soundtrack && undoName(context) == "Remove Soundtrack");
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  // Finding 0.4 here, the drag's last value, shows that this undo took back the removal alone.
  checks.check("undo brings the soundtrack back",
               projectOf(context).soundtrack && projectOf(context).soundtrack->volume == 0.4);
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    const double volume = volumeOf(projectOf(context));
    // Comparing the whole soundtrack with the starting project's also catches anything left over
    // from the setup edit, not just a wrong volume.
    checks.check("one more undo reverts the whole volume drag",
                 projectOf(context).soundtrack == context.startProject.soundtrack, [&] {
                   return "volume " + realText(volume) + ", expected " + realText(volumeBefore);
                 });
  }
  co_return StageResult();
}

}  // namespace quorvale::devmodes
