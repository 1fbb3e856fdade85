/*
 * Moves files away and back on disk and checks that the monitor and the project follow. The
 * preview cache part compares pictures taken before, during and after the absence, and the
 * watermark part does the same for a logo that is relinked by search and by direct choice. Both
 * work on the run's shared workspace, so the second starts from the project the first leaves.
 * Awaits give the event loop time in which the workspace can vanish, hence the repeated lost
 * checks before it is used again. The thresholds for the preview pictures sit in small predicates
 * near the end.
 */
#include "devmodes/selfcheck/onboarding/cache_watermark_resets.hpp"

#include "app/workspace/welcome_flow.hpp"
#include "core/media/media_relinker.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/onboarding/logo_image.hpp"
#include "devmodes/selfcheck/onboarding/sequence_resets.hpp"
#include "devmodes/selfcheck/run/fixtures.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Works for a folder or a single file, as rename treats them alike. The parent of the target must
// exist already, and a move across file systems is reported as an error rather than turned into a
// copy.
std::expected<void, RunError> moveFolder(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error)
    return std::unexpected(
        RunError::failed("can't move " + from.string() + ": " + error.message()));
  return {};
}

using Sampled = std::expected<PictureSample, RunError>;

// Leaves the playhead at frame, so a later monitorSample without a seek looks at the same place.
Task<Sampled> sampleAt(RunState& run, std::int64_t frame) {
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  workspaceOf(run).playback().seek(frame);
  auto sampling = monitorSample(run);
  co_return co_await std::move(sampling);
}

StageTask checkPreviewCache(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Missing files in the preview cache");
  const std::filesystem::path cached = run.runFolder / "Cached";
  const std::filesystem::path elsewhere = run.runFolder / "Cached elsewhere";
  auto writing = writePictures(run.waits, cached, 3, {640, 360}, 0.7, shortWorkLimit);
  if (auto written = co_await std::move(writing); !written)
    co_return std::unexpected(timedOutWaitingFor(run, "the pictures of Cached", written.error()));
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // Starting from an empty project makes the three pictures of Cached the only assets, which the
  // missing count of 3 relies on.
  workspaceOf(run).replaceProject(Project{}, QStringLiteral("Empty for Cache"));
  auto importing = importFiles(run.waits, run.workspace, {cached}, std::nullopt, workLimit);
  if (auto imported = co_await std::move(importing); !imported)
    co_return std::unexpected(timedOutWaitingFor(run, "the import of Cached", imported.error()));
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  // Without a second clip there is no frame to compare; the row says so.
  const TimelineIndex& index = workspaceOf(run).index();
  // Clip indexes start at 0, so startFrame(1) is where the second clip begins; it is asked for
  // only when that clip exists.
  const std::optional<std::int64_t> secondStart =
      index.clipCount() >= 2 ? std::optional(index.startFrame(1)) : std::nullopt;
  PictureSample cachedSample;
  if (secondStart) {
    // Taken while the files are in place, so this is the picture that must disappear from the
    // monitor once they are gone.
    auto sampling = sampleAt(run, *secondStart);
    auto sampled = co_await std::move(sampling);
    if (!sampled) co_return std::unexpected(sampled.error());
    cachedSample = std::move(*sampled);
  }

  // Renaming the folder takes its three files away together while the project still records their
  // old paths.
  if (auto moved = moveFolder(cached, elsewhere); !moved) co_return moved;
  auto refreshing = refreshOffline(run);
  if (auto refreshed = co_await std::move(refreshing); !refreshed) co_return refreshed;
  PictureSample offlineSample;
  if (secondStart) {
    // No seek here: the playhead is still at the second clip, so the two samples differ by the
    // missing files and not by position.
    auto sampling = monitorSample(run);
    auto sampled = co_await std::move(sampling);
    if (!sampled) co_return std::unexpected(sampled.error());
    offlineSample = std::move(*sampled);
  }
  // Rendered while the files are away, so this sample holds the placeholder. It serves as the
  // reference for two checks: the placeholder in the monitor must match it and the returned
  // picture must not.
  auto rendering = freshRenderSample(run.waits, workspaceOf(run).project(), shortWorkLimit);
  const PictureSample fresh = co_await std::move(rendering);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  const std::optional<double> offlineDifference =
      meanDifference(cachedSample.bytes, offlineSample.bytes);
  const std::size_t missing = workspaceOf(run).missingAssetIDs().size();
  // Without a second clip both samples stay empty; the check then fails and its detail gives the
  // clip count instead of a difference.
  checks.check("a file that goes missing while cached shows as offline in the monitor",
               secondStart && showsOffline(missing, cachedSample, offlineSample), [&] {
                 if (!secondStart)
                   return formatted("{} clips: no second clip to look at", index.clipCount());
                 return details::difference("difference from the cached picture {:.3f}",
                                            offlineDifference);
               });
  // Moves the monitor to frame 0 for the comparison with the fresh render. The sample after the
  // files return is taken there too.
  auto placeholding = sampleAt(run, 0);
  auto placeholder = co_await std::move(placeholding);
  if (!placeholder) co_return std::unexpected(placeholder.error());
  const std::optional<double> placeholderDifference =
      meanDifference(fresh.bytes, placeholder->bytes);
  checks.check("\u2026the same placeholder a fresh render draws",
               samePlaceholder(fresh, *placeholder),
               [&] { return details::difference("difference {:.3f}", placeholderDifference); });

  // The folder goes back to its recorded place, so a refresh is enough to bring the files online
  // and no relink is needed.
  if (auto moved = moveFolder(elsewhere, cached); !moved) co_return moved;
  auto again = refreshOffline(run);
  if (auto refreshed = co_await std::move(again); !refreshed) co_return refreshed;
  auto backing = monitorSample(run);
  auto back = co_await std::move(backing);
  if (!back) co_return std::unexpected(back.error());
  checks.check("when the file comes back, so does the picture",
               pictureBack(workspaceOf(run).missingAssetIDs().size(), fresh, *back));
  co_return StageResult{};
}

// A relink through the workspace's worker, awaited; whether it succeeded.
Task<std::expected<bool, RunError>> relinkWatermark(RunState& run, std::filesystem::path file) {
  // The starter captures a QPointer and its own copy of the path, so it can tell whether the
  // workspace still exists when it runs and doesn't depend on this coroutine's parameters.
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace, file](Completion<bool> done) {
    if (workspace.isNull()) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    // Only success or refusal is passed on, so a refused file arrives as false. An error is left
    // for a wait that failed or a workspace that is gone.
    workspace->relinkWatermarkImage(file, [done](auto outcome) { done(outcome.has_value()); });
  };
  auto relinking = callback<bool>(run.waits, workLimit, std::move(start));
  auto relinked = co_await std::move(relinking);
  if (!relinked)
    co_return std::unexpected(timedOutWaitingFor(run, "the watermark relink", relinked.error()));
  co_return *relinked;
}

Task<std::expected<RelinkReport, RunError>> searchFolder(RunState& run,
                                                         std::filesystem::path folder) {
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace, folder](Completion<RelinkReport> done) {
    if (workspace.isNull()) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    // The report is handed on whatever it says: a search that finds nothing is still a finished
    // wait, and the caller judges the outcome.
    workspace->relinkBySearchingFolder(folder,
                                       [done](const RelinkReport& report) { done(report); });
  };
  auto searching = callback<RelinkReport>(run.waits, workLimit, std::move(start));
  auto found = co_await std::move(searching);
  if (!found)
    co_return std::unexpected(timedOutWaitingFor(run, "the folder search", found.error()));
  co_return std::move(*found);
}

// Needs the images of the preview cache part to be online again, since its first check wants no
// missing assets at all.
StageTask checkWatermarkRelink(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Watermark image relink");
  const std::filesystem::path logos = run.runFolder / "Logos";
  const std::filesystem::path logo = logos / "Studio Logo.png";
  // Shared by both create_directories calls; each one sets or clears it. A folder that already
  // exists is not an error.
  std::error_code error;
  std::filesystem::create_directories(logos, error);
  if (error) co_return std::unexpected(RunError::failed("can't make Logos: " + error.message()));
  if (auto written = writeLogoImage(logo); !written)
    co_return std::unexpected(
        RunError::failed("can't write " + logo.string() + ": " + written.error()));
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  // With no text, full opacity and a central place, the logo alone makes up the watermark, so its
  // coming and going shows in the mean difference.
  workspaceOf(run).apply(QStringLiteral("Set Watermark Image"), [&logo](Project& project) {
    Watermark watermark;
    watermark.text.clear();
    watermark.imagePath = logo.string();
    watermark.opacity = 1.0;
    watermark.position = OverlayPosition::center;
    watermark.size = 0.3;
    project.overlay.watermark = watermark;
  });
  // This sample with the logo drawn is the reference for the later ones: the offline picture must
  // differ from it and the relinked one must match it.
  auto onlineSampling = monitorSample(run);
  auto online = co_await std::move(onlineSampling);
  if (!online) co_return std::unexpected(online.error());
  checks.check("the watermark image is online", !workspaceOf(run).missingWatermarkPath() &&
                                                    workspaceOf(run).missingAssetIDs().empty());

  const std::filesystem::path brand = run.runFolder / "Brand";
  // The file name stays the same but lies one level below Brand, so the search started at Brand
  // has to descend into a subfolder to find it.
  const std::filesystem::path moved = brand / "2026" / "Studio Logo.png";
  std::filesystem::create_directories(brand / "2026", error);
  if (error)
    co_return std::unexpected(RunError::failed("can't make Brand/2026: " + error.message()));
  if (auto done = moveFolder(logo, moved); !done) co_return done;
  auto refreshing = refreshOffline(run);
  if (auto refreshed = co_await std::move(refreshing); !refreshed) co_return refreshed;
  auto movedSampling = monitorSample(run);
  auto movedSample = co_await std::move(movedSampling);
  if (!movedSample) co_return std::unexpected(movedSample.error());
  // The optional equals the string only if it holds a path, so this also fails when nothing is
  // reported missing.
  checks.check("a moved watermark image is detected as offline",
               workspaceOf(run).missingWatermarkPath() == logo.string());
  const auto staleDifference = meanDifference(online->bytes, movedSample->bytes);
  checks.check("\u2026and the monitor stops drawing the stale cached copy",
               differs(staleDifference, 0.01),
               [&] { return details::difference("difference {:.3f}", staleDifference); });

  workspaceOf(run).refreshMissingAssets();
  workspaceOf(run).editor().setRelinkPresented(true);
  // Captured as a QPointer because the polls run across event loop turns, during which the window
  // may be destroyed.
  QPointer<QWidget> window = run.window;
  // The result has two layers: an error ends the stage, while a sheet that hasn't appeared within
  // 3 seconds is a plain false and fails only the check.
  auto showing = watchFor(
      run.waits, [window] { return attachedSheet(window) != nullptr; }, Milliseconds{3000});
  const auto shown = co_await std::move(showing);
  if (!shown) co_return std::unexpected(shown.error());
  checks.check("Relink Offline Media is offered for it (File menu enabled, sheet opens)", *shown);

  auto searching = searchFolder(run, brand);
  auto report = co_await std::move(searching);
  if (!report) co_return std::unexpected(report.error());
  auto relinkedSampling = monitorSample(run);
  auto relinkedSample = co_await std::move(relinkedSampling);
  if (!relinkedSample) co_return std::unexpected(relinkedSample.error());
  const auto& watermark = workspaceOf(run).project().overlay.watermark;
  // The outcome alone isn't enough: the stored path must contain the new folder and the latest
  // undo step must be the relink. The optionals are tested before they are read.
  checks.check("Search Folder finds it by name and relinks it (one undo step)",
               report->watermark == RelinkReport::Outcome::relinked &&
                   !workspaceOf(run).missingWatermarkPath() &&
                   undoName(run) == "Relink Watermark Image" && watermark && watermark->imagePath &&
                   watermark->imagePath->find("Brand/2026") != std::string::npos);
  // A missing difference fails the check, and the limit itself is excluded: 0.009 passes, 0.01
  // does not.
  const auto drawnDifference = meanDifference(online->bytes, relinkedSample->bytes);
  checks.check("\u2026and the watermark is drawn again", drawnDifference && *drawnDifference < 0.01,
               [&] { return details::difference("difference {:.3f}", drawnDifference); });

  // The sheet is dismissed before the undo below. Only an error of this wait ends the stage;
  // whether the sheet went in time is not checked.
  workspaceOf(run).editor().setRelinkPresented(false);
  auto hiding = watchFor(
      run.waits, [window] { return attachedSheet(window) == nullptr; }, Milliseconds{3000});
  if (auto hidden = co_await std::move(hiding); !hidden) co_return std::unexpected(hidden.error());

  // One undo takes back the relink, so the project points into Logos again, where the file no
  // longer is. That offline state is what the direct relink below starts from.
  undo(run);
  co_await sleep(run.waits, settleTime);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo points it back at the old place (offline again)",
               workspaceOf(run).missingWatermarkPath().has_value());

  auto locating = relinkWatermark(run, moved);
  auto located = co_await std::move(locating);
  if (!located) co_return std::unexpected(located.error());
  // A refusal ends the stage here, unlike in the last step, where the refusal is the expected
  // result.
  if (!*located)
    co_return std::unexpected(RunError::failed("Locate couldn't relink the watermark image"));
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("Locate\u2026 relinks it directly", !workspaceOf(run).missingWatermarkPath() &&
                                                       undoName(run) == "Relink Watermark Image");

  const std::filesystem::path tone = run.runFolder / "tone.caf";
  // A copy of the whole watermark, so the comparison after the refused relink would show a change
  // in any of its compared fields.
  const auto before = workspaceOf(run).project().overlay.watermark;
  // Noted beforehand because a file that doesn't exist would be turned down as well, which would
  // prove nothing about its type.
  const bool toneThere = std::filesystem::exists(tone);
  auto refusing = relinkWatermark(run, tone);
  auto refused = co_await std::move(refusing);
  if (!refused) co_return std::unexpected(refused.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("a file that isn't an image is refused",
               toneThere && !*refused && workspaceOf(run).project().overlay.watermark == before);
  co_return StageResult{};
}

}  // namespace

// The count of 3 is the full set of pictures written to Cached: with two missing the answer is
// false however much the samples differ.
bool showsOffline(std::size_t missing, const PictureSample& cached, const PictureSample& offline) {
  return missing == 3 && differs(meanDifference(cached.bytes, offline.bytes), 0.05);
}

// If no difference can be computed the answer is false, so samples that can't be compared don't
// pass as equal. A difference of 0.019 passes and 0.02 does not.
bool samePlaceholder(const PictureSample& fresh, const PictureSample& shown) {
  const std::optional<double> difference = meanDifference(fresh.bytes, shown.bytes);
  return difference && *difference < 0.02;
}

// Here fresh is the placeholder rendered while the files were away, so the returned picture is
// recognised by differing from it, not by matching an earlier sample.
bool pictureBack(std::size_t missing, const PictureSample& fresh, const PictureSample& back) {
  return missing == 0 && differs(meanDifference(fresh.bytes, back.bytes), 0.05);
}

// The order matters: the cache part leaves three online images in the project, which the watermark
// part expects. The first error ends the sequence, so later parts don't run on a half-finished
// state.
StageTask checkPreviewCacheWatermarkAndResets(RunState& run) {
  auto cache = checkPreviewCache(run);
  if (auto done = co_await std::move(cache); !done) co_return done;
  auto watermark = checkWatermarkRelink(run);
  if (auto done = co_await std::move(watermark); !done) co_return done;
  auto resets = checkSequenceResets(run);
  co_return co_await std::move(resets);
}

}  // namespace quorvale::devmodes
