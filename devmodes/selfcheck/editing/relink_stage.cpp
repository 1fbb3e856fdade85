// Relinking on a fresh project of three photos: moving their folder makes them offline and the
// export estimate says so, searching the new folder relinks all three by name and the renderer
// draws them again, the relink is one step whose undo points back at the old folder, and
// locating one file relinks the other two beside it.

#include <algorithm>

#include "core/export/export_estimator.hpp"
#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/picture_checks.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

constexpr std::string_view phase = "Relink";
constexpr Milliseconds renderLimit{30'000};
// These paths are relative to the run folder. The photos end up one level below newParent, so a
// search started there has to go into subfolders to find them.
const std::filesystem::path firstFolder = "Relink A";
const std::filesystem::path newParent = "Relink B";
const std::filesystem::path newFolder = "Relink B/nested";

}  // namespace

StageTask checkRelink(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase(phase);
  // Asks the workspace anew at each call, so the same lambda serves before and after each relink
  // and undo.
  const auto missing = [&context] {
    return static_cast<std::int64_t>(workspaceOf(context).missingAssetIDs().size());
  };
  {
    auto writing =
        writeFixturePhotos(context, context.runFolder / firstFolder, 3, PixelSize{640, 360});
    if (auto written = co_await std::move(writing); !written)
      co_return std::unexpected(written.error());
  }
  // Starting from an empty project makes the three imported photos the only media, which the
  // counts of 3 below rely on.
  workspaceOf(context).replaceProject(stage_edits::freshProject(),
                                      QStringLiteral("Empty for Relink"));
  {
    auto importing = importFolder(context, context.runFolder / firstFolder);
    if (auto imported = co_await std::move(importing); !imported)
      co_return std::unexpected(imported.error());
  }

  // Moves the files on disk behind the project's back: its assets still hold the old paths. The
  // refresh that follows is what makes the workspace look again and count them as missing.
  if (auto moved = moveInsideRunFolder(context.runFolder, firstFolder, newFolder); !moved)
    co_return moved;
  workspaceOf(context).refreshMissingAssets();
  // Samples the offline picture before relinking, as the baseline for the check that the photos
  // are drawn again.
  auto renderingOffline = freshRenderSample(context.waits, projectOf(context), renderLimit);
  const PictureSample offline = co_await std::move(renderingOffline);
  // Rendering may take long, so the stage asks whether its context is lost before it trusts the
  // sample.
  if (auto gone = lost(context)) co_return std::unexpected(*gone);

  checks.check("moving the files makes all three offline",
               missing() == 3 && workspaceOf(context).offlineClipCount() == 3);
  {
    const Project& project = projectOf(context);
    // The warning carries its count, so an estimate that warned about one or two offline files
    // would not match offlineMedia(3).
    const ExportEstimate estimate = ExportEstimator::estimate(
        project, project.exportSettings, workspaceOf(context).missingAssetIDs());
    checks.check("the export estimate warns about offline media",
                 std::ranges::find(estimate.warnings, ExportWarning::offlineMedia(3)) !=
                     estimate.warnings.end());
  }

  auto searching = relinkBySearching(context, context.runFolder / newParent);
  auto report = co_await std::move(searching);
  if (!report) co_return std::unexpected(report.error());
  auto renderingRelinked = freshRenderSample(context.waits, projectOf(context), renderLimit);
  const PictureSample relinked = co_await std::move(renderingRelinked);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  {
    // Looks for "Relink B/nested" in each path, which tells a real move to the new folder from
    // assets that merely stopped being reported as missing.
    const bool everyPath =
        std::ranges::all_of(projectOf(context).assets, [](const MediaAsset& asset) {
          return asset.path.find(newFolder.string()) != std::string::npos;
        });
    checks.check("searching the folder relinks all three by name", report->relinked.size() == 3 &&
                                                                       report->unresolved.empty() &&
                                                                       missing() == 0 && everyPath);
    // Compares with the offline sample. An empty sample on either side counts as unchanged, so a
    // render that failed can't pass.
    const auto difference = meanDifference(offline.bytes, relinked.bytes);
    checks.check("frames render the image again instead of the offline placeholder",
                 changed(offline, relinked, 0.02),
                 [difference] { return details::difference("difference {:.3f}", difference); });
    const std::string name = undoName(context);
    checks.check("relinking is one undo step", name == "Relink 3 Images", [name] { return name; });
  }
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  // The files stay in the new folder, so going back to the old paths makes the assets missing
  // again. That is also the state the next part needs.
  checks.check("undo points them back at the old folder (offline again)", missing() == 3);

  // The next block takes the first asset, so an empty list must end the stage here.
  if (!holdsWhatStageUses(context, phase, !projectOf(context).assets.empty()))
    co_return StageResult();
  {
    const MediaAsset& asset = projectOf(context).assets[0];
    // Points one asset at its own file in the new folder, found by the file name it already has.
    auto locating =
        relinkFromLocated(context, asset.id, context.runFolder / newFolder / asset.fileName);
    auto located = co_await std::move(locating);
    if (!located) co_return std::unexpected(located.error());
    // The result counts the other files relinked, without the one located: 2 of the 3. That one is
    // covered by missing() being 0.
    checks.check("locating one file relinks the other two from the same folder",
                 *located == 2 && missing() == 0);
  }
  undo(context, 2);
  auto settling = pause(context);
  if (auto settled = co_await std::move(settling); !settled) co_return settled;
  co_return StageResult();
}

}  // namespace quorvale::devmodes
