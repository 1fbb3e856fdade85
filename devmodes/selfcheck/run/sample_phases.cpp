// The sample project built from the imported photos, whose clip order becomes the reference
// of the later phases; then one clip moved through the workspace, undone and redone.

#include "core/sample/sample_media_generator.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

// The project is made on a worker with a limit of 60 seconds, then put into the workspace as a
// whole. The later phases take their clips from the reference stored at the end, so this one has
// to come before them.
Task<Step> samplePhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Sample project");
  // The folder is captured by value, so the worker reads nothing of the run's state.
  auto work = [folder = run.runFolder / "Sample"]() -> std::expected<Project, RunError> {
    auto made =
        SampleMediaGenerator::makeSampleProject(folder, 48, SampleMediaGenerator::defaultSize);
    if (!made)
      return std::unexpected(RunError::failed(SampleMediaGenerator::message(made.error())));
    return std::move(*made);
  };
  auto making = onWorker(run.waits, Milliseconds{60'000}, std::move(work));
  auto sample = co_await std::move(making);
  // There are two layers of failure: the outer one belongs to the wait, the inner one to the
  // making of the project.
  if (!sample) co_return std::unexpected(sample.error());
  if (!*sample) co_return std::unexpected(sample->error());
  // The window or workspace can go while the coroutine is suspended, so this is asked after the
  // wait and before the workspace is used again.
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  workspaceOf(run).replaceProject(**sample, QStringLiteral("Open Sample Project"));
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  const TimelineIndex& index = workspaceOf(run).index();
  const FrameRate rate = workspaceOf(run).sequence().frameRate;
  // 144 frames over 48 clips are 3 frames a clip on average, and 6 seconds at 24 fps.
  checks.check("sample project loads: 48 clips, 144 frames at 24 fps",
               index.clipCount() == 48 && index.totalFrames() == 144 && rate.numerator() == 24 &&
                   rate.denominator() == 1,
               [&index] {
                 return details::twoCounts(index.clipCount(), " clips", index.totalFrames(),
                                           " frames");
               });
  run.reference = clipIDs(workspaceOf(run).project());
  co_return Course::goOn;
}

Task<Step> reorderPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Reorder");
  workspaceOf(run).selectClips(referenceIDs(run, {0}));
  // The drop index counts gaps in the order before the move. Gap 5 lies between clips 005 and 006,
  // so clip 001 ends up fifth, at index 4.
  workspaceOf(run).moveSelectedClips(5);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const std::vector<std::string> moved{"002", "003", "004", "005", "001", "006"};
  auto numbers = clipNumbers(run);
  // The size is tested first, since taking six numbers from a shorter list would read past its
  // end.
  checks.check("move clip 1 to drop index 5",
               numbers.size() >= 6 && std::vector(numbers.begin(), numbers.begin() + 6) == moved,
               [&numbers] { return details::clipNumbers(numbers); });
  checks.check("undo name is Move Clip", undoName(run) == "Move Clip",
               [&run] { return undoName(run); });
  const int level = workspaceOf(run).document().transaction() ? 1 : 0;
  checks.check("each edit is closed as its own undo group (no group left open)", level == 0,
               [level] { return details::labelled("level ", level); });

  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo restores the order", clipIDs(workspaceOf(run).project()) == run.reference,
               [&run] { return details::clipNumbersAndUndo(clipNumbers(run), undoName(run)); });
  redo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  numbers = clipNumbers(run);
  checks.check("redo moves it again", numbers.size() > 4 && numbers[4] == "001");
  // Leaves the reference order behind for the phases that follow.
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
