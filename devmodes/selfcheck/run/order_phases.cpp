// The timeline's order edits through the workspace: a seeded shuffle sorted back by name, a
// whole and a partial reverse; then duplicates placed after their clips and a ripple delete,
// each undone and redone.

#include <algorithm>
#include <set>

#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

bool inReferenceOrder(const RunState& run) {
  return run.workspace && clipIDs(workspaceOf(run).project()) == run.reference;
}

}  // namespace

Task<Step> sortPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Sort");
  workspaceOf(run).clearSelection();
  workspaceOf(run).shuffleClips(42);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const std::vector<std::string> shuffled = clipNumbers(run);
  std::vector<std::string> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  checks.check("shuffle (seeded) changes the order",
               shuffled != sorted && std::set(shuffled.begin(), shuffled.end()).size() == 48);

  workspaceOf(run).sortClips(SortKey::name, true);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("sort by name restores natural order", inReferenceOrder(run));
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo sort returns to the shuffled order", clipNumbers(run) == shuffled);
  redo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  workspaceOf(run).reverseClipOrder();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  {
    const auto numbers = clipNumbers(run);
    checks.check("reverse",
                 !numbers.empty() && numbers.front() == "048" && numbers.back() == "001");
  }
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  workspaceOf(run).selectClips(referenceIDs(run, {0, 1, 2, 3}));
  workspaceOf(run).reverseClipOrder();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  {
    const auto numbers = clipNumbers(run);
    const std::vector<std::string> expected{"004", "003", "002", "001", "005"};
    checks.check(
        "reverse with 4 selected only reorders those 4",
        numbers.size() >= 5 && std::equal(expected.begin(), expected.end(), numbers.begin()),
        [&numbers] { return details::clipNumbers(numbers, 5); });
  }
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

Task<Step> duplicateDeletePhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.check("undo restores natural order", inReferenceOrder(run));
  checks.phase("Duplicate and delete");
  app::Workspace& workspace = workspaceOf(run);

  const std::optional<Uuid> id2 = referenceID(run, 2);
  workspace.selectClips(referenceIDs(run, {2, 3, 4}));
  workspace.duplicateSelection();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  {
    const Project& project = workspaceOf(run).project();
    const app::IDSet& selection = workspaceOf(run).editor().selection();
    const bool copiesFollow =
        project.clips.size() > 3 && project.clips[2].assetID == project.clips[3].assetID;
    checks.check("⇧⌘D duplicates 3 clips right after themselves and selects the copies",
                 clipCount(run) == 51 && selection.size() == 3 && id2 &&
                     !selection.contains(*id2) && copiesFollow,
                 [&run] { return details::labelled("count ", clipCount(run)); });
  }
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo duplicate", inReferenceOrder(run));
  redo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("redo duplicate", clipCount(run) == 51);
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  const std::optional<Uuid> id0 = referenceID(run, 0);
  workspaceOf(run).selectClips(referenceIDs(run, {0, 47}));
  workspaceOf(run).editor().setActivePanel(app::WorkspacePanel::timeline);
  workspaceOf(run).deleteSelection();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("Delete ripple-deletes the selected clips",
               clipCount(run) == 46 && workspaceOf(run).index().totalFrames() == 138 && id0 &&
                   !containsClipID(workspaceOf(run).project().clips.toVector(), *id0));
  checks.check("selection is pruned after delete", workspaceOf(run).editor().selection().empty());
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo delete restores the clips in place", inReferenceOrder(run));
  redo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("redo delete", clipCount(run) == 46);
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

Task<Step> transitionsPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Transitions");
  if (!inReferenceOrder(run)) {
    checks.check("timeline is back to the sample's natural order before the transition checks",
                 false);
    co_return Course::endRun;
  }
  workspaceOf(run).selectClips(referenceIDs(run, {5, 6}));
  workspaceOf(run).applyDefaultTransition();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("⌘D adds the default transition after each selected clip",
               hasTransitionAt(workspaceOf(run).project(), 5) &&
                   hasTransitionAt(workspaceOf(run).project(), 6) &&
                   workspaceOf(run).index().cutTransition(5).has_value());

  workspaceOf(run).selectTransition(5);
  checks.check("a transition badge can be selected",
               workspaceOf(run).editor().selectedTransitionClipID() == referenceID(run, 5) &&
                   referenceID(run, 5) && workspaceOf(run).editor().selection().empty());
  workspaceOf(run).deleteSelection();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("Delete removes the selected transition only",
               !hasTransitionAt(workspaceOf(run).project(), 5) &&
                   hasTransitionAt(workspaceOf(run).project(), 6) && clipCount(run) == 48);
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo brings it back", hasTransitionAt(workspaceOf(run).project(), 5));
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo again removes both",
               noClipHasTransition(workspaceOf(run).project().clips.toVector()));

  workspaceOf(run).clearSelection();
  workspaceOf(run).seek(31);
  workspaceOf(run).applyDefaultTransition();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("⌘D with nothing selected uses the cut nearest the playhead (frame 30)",
               hasTransitionAt(workspaceOf(run).project(), 9) &&
                   clipsWithTransition(workspaceOf(run).project().clips.toVector()).size() == 1);
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
