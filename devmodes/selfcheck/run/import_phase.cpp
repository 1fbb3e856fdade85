// The import: 48 generated photos and one text file imported as a folder, twice; the
// summary, the natural name order, duplicates, one undo step, undo and redo.

#include <fstream>

#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"
#include "devmodes/selfcheck/run/fixtures.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

Task<Step> importPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Import");
  const std::filesystem::path folder = run.runFolder / "Sample";
  auto writing = writePictures(run, folder, 48, {1920, 1080}, 0.9, Milliseconds{60'000});
  if (auto written = co_await std::move(writing); !written)
    co_return std::unexpected(written.error());
  {
    std::ofstream notes(folder / "notes.txt", std::ios::binary | std::ios::trunc);
    notes << "not an image";
    notes.close();
    if (!notes) co_return std::unexpected(RunError::failed("couldn't write notes.txt"));
  }
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  auto first = importFiles(run, {folder}, std::nullopt, Milliseconds{60'000});
  const auto s1 = co_await std::move(first);
  if (!s1) co_return std::unexpected(s1.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const auto describeS1 = [&s1] { return describe(*s1); };
  checks.check(
      "folder import adds 48 images to the bin and the timeline",
      s1->added == 48 && s1->addedToTimeline == 48 && workspaceOf(run).project().clips.size() == 48,
      describeS1);
  checks.check("non-images are skipped and reported", s1->unsupported == 1, describeS1);
  const std::vector<std::string> names =
      assetFileNames(workspaceOf(run).project().assets.toVector());
  checks.check("imports are in natural name order",
               !names.empty() && names.front() == "Sunrise 001.jpg" &&
                   names.back() == "Sunrise 048.jpg" && naturallySorted(names) == names);

  auto again = importFiles(run, {folder}, std::nullopt, Milliseconds{60'000});
  const auto s2 = co_await std::move(again);
  if (!s2) co_return std::unexpected(s2.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("re-importing the folder skips duplicates",
               s2->added == 0 && s2->duplicates == 48 && assetCount(run) == 48,
               [&s2] { return describe(*s2); });
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("import is one undo step", undoName(run) == "Import 48 Images",
               [&run] { return undoName(run); });

  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo import empties the bin and timeline",
               assetCount(run) == 0 && workspaceOf(run).project().clips.empty());
  redo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("redo import restores them",
               assetCount(run) == 48 && workspaceOf(run).project().clips.size() == 48);
  const auto windows = run.controller.windows();
  checks.check("document is marked edited",
               !windows.empty() && !windows.front()->undoStack().isClean());
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
