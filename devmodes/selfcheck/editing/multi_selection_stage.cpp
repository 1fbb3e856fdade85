// The inspector with five clips selected: a mixed value shows as mixed, an edit reaches the
// five and no others as one step, Apply to All of motion and timing reaches every clip, and the
// motion styles give their patterns; everything undone.

#include <algorithm>

#include "core/editor/mixed.hpp"
#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;
namespace edits = stage_edits;

// Needs the timeline to start with 48 clips, all at saturation 0, since the totals and the undo
// checks below count on it. Each block of edits is undone by exactly as many steps as it made, so
// adding or removing an edit means changing the matching undo count.
StageTask checkMultiSelection(M2bContext& context) {
  constexpr std::string_view phase = "Inspector: multi-selection";
  SmokeChecks& checks = context.checks;
  checks.phase(phase);
  // The stage picks clips by position up to index 14, so 15 is the fewest it can run on; with
  // fewer it ends here before touching the project.
  if (!holdsWhatStageUses(context, phase, projectOf(context).clips.size() >= 15))
    co_return StageResult();

  std::vector<Uuid> selection;
  for (std::size_t position = 10; position <= 14; ++position)
    selection.push_back(projectOf(context).clips[position].id);
  const app::IDSet selected(selection.begin(), selection.end());
  workspaceOf(context).selectClips(selection);
  // Raises just the first selected clip to 0.5 while the other four stay at 0, which gives the
  // selection two different values. This is an undo step of its own.
  workspaceOf(context).apply(QStringLiteral("Setup"), [](Project& project) {
    project.clips.modify(10, [](Clip& clip) { edits::setSaturation(clip, 0.5); });
  });
  {
    std::vector<double> saturations;
    for (const Clip& clip : workspaceOf(context).selectedClips())
      saturations.push_back(clip.adjust.saturation.value());
    checks.check("differing values show as Mixed",
                 Mixed<double>::of(saturations).kind() == MixedKind::mixed);
  }

  // Two edits inside one transaction, as a slider drag would send them: −0.5 and then −1.0.
  // Closing the transaction folds both into one step, and −1.0 is the value the next check
  // searches for.
  workspaceOf(context).beginTransaction(QStringLiteral("Change Saturation"));
  for (const double saturation : {-0.5, -1.0})
    workspaceOf(context).applyToSelectedClips(
        QStringLiteral("Change Saturation"),
        [saturation](Clip& clip) { edits::setSaturation(clip, saturation); });
  workspaceOf(context).endTransaction();
  {
    // Searches the whole timeline rather than the selection, and compares as sets. A selected clip
    // that was missed and an unselected clip that was changed both break the equality, while the
    // order of the ids doesn't matter.
    const auto desaturated =
        edits::clipIDs(edits::fullyDesaturatedClips(projectOf(context).clips.toVector()));
    checks.check("an edit with five clips selected reaches all five and no others",
                 app::IDSet(desaturated.begin(), desaturated.end()) == selected);
    checks.check("…and is one undo step", undoName(context) == "Change Saturation");
  }
  // One step for the transaction and one for the setup edit.
  undo(context, 2);
  {
    // Lets the workspace settle after the undo before the project is read again; a pause that
    // fails ends the stage with its error.
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  {
    const auto clips = projectOf(context).clips.toVector();
    checks.check("undo restores all five", std::ranges::all_of(clips, [](const Clip& clip) {
                   return clip.adjust.saturation == 0.0;
                 }));
  }

  // Must match what edits::setMotion writes, easing included, because the check compares whole
  // Motion values.
  const Motion shared{MotionPreset::panLeft, 0.3, Easing::easeInOut};
  workspaceOf(context).applyToSelectedClips(QStringLiteral("Change Motion"), [](Clip& clip) {
    edits::setMotion(clip, MotionPreset::panLeft, 0.3);
  });
  // Takes its motion from the five clips still selected, so the edit before it has to come first.
  // The two calls are two undo steps.
  workspaceOf(context).applyMotionToAllClips();
  {
    const auto clips = projectOf(context).clips.toVector();
    checks.check(
        "Motion ▸ Apply to All copies the selection's motion to every clip",
        std::ranges::all_of(clips, [&shared](const Clip& clip) { return clip.motion == shared; }));
  }
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).applyMotionStyle(MotionStyle::alternate);
  {
    // Eight clips cover two rounds of the four-move cycle, so the check also sees the pattern
    // start over at the fifth clip.
    std::vector<MotionPreset> firstEight;
    for (const Clip& clip : projectOf(context).clips) {
      if (firstEight.size() == 8) break;
      firstEight.push_back(clip.motion.preset);
    }
    checks.check("Alternate All cycles zoom in, zoom out, pan right, pan left",
                 firstEight == edits::alternateCycleTwice());
  }
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  workspaceOf(context).applyMotionStyle(MotionStyle::random, 7);
  {
    // Tests the rule and not a fixed list of moves: no clip may be left without motion, and each
    // is compared with the one before it. The first clip has no predecessor, hence the i > 0 test.
    const auto clips = projectOf(context).clips.toVector();
    bool moves = true;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      moves = moves && clips[i].motion.preset != MotionPreset::none;
      if (i > 0) moves = moves && clips[i].motion.preset != clips[i - 1].motion.preset;
    }
    checks.check("Randomise All gives every clip a move, never the same twice in a row", moves);
  }
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Narrows the selection to one clip, so that Apply to All has a single duration to spread.
  const Uuid firstID = projectOf(context).clips[0].id;
  workspaceOf(context).selectClips({firstID});
  workspaceOf(context).setDuration(5, app::IDSet{firstID});
  workspaceOf(context).applyDurationToAllClips();
  {
    const auto clips = projectOf(context).clips.toVector();
    // 48 clips of 5 frames make 240, so the total also shows that the timeline index followed the
    // edit.
    checks.check(
        "Timing ▸ Apply to All gives every clip the same duration",
        std::ranges::all_of(clips, [](const Clip& clip) { return clip.durationFrames == 5; }) &&
            workspaceOf(context).index().totalFrames() == 240);
  }
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  // Compares whole clips with the starting project, so a leftover in any compared field shows up
  // here even if the earlier checks missed it.
  checks.check("the project is back where the inspector checks started (clips)",
               projectOf(context).clips == context.startProject.clips);
  co_return StageResult();
}

}  // namespace quorvale::devmodes
