// The bin and every way a photo reaches the timeline: select all, search, a guarded removal,
// the add-to-timeline path, the bin's drag payload, drops of bin items and of files on the
// real timeline view, and the progress of a large import that goes to the bin only.

#include <QMimeData>
#include <QUrl>

#include "app/panels/timeline_canvas_view.hpp"
#include "app/workspace/asset_drag_payload.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/simulated_input.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/fixtures.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

constexpr double dropY = 60;

// Up to 100 times, while the timeline still holds `count` clips, 20 ms more.
Task<std::expected<void, RunError>> waitForDropImport(RunState& run, std::int64_t count) {
  for (int i = 0; i < 100 && clipCount(run) == count; ++i) {
    auto sleeping = pause(run, Milliseconds{20});
    if (auto slept = co_await std::move(sleeping); !slept) co_return std::unexpected(slept.error());
  }
  co_return std::expected<void, RunError>();
}

// An index without an asset gives an empty string, so a comparison with a file name fails instead
// of reading a missing value.
std::string fileNameOfClip(app::Workspace& workspace, std::int64_t index) {
  const auto asset = workspace.asset(index);
  return asset ? asset->fileName : std::string();
}

QList<QUrl> fileUrls(const Paths& files) {
  QList<QUrl> urls;
  for (const auto& file : files)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  return urls;
}

}  // namespace

// Expects 48 images and 48 clips, each image used once. Each edit is undone before the next one,
// because the counts that follow are all worked out from 48. A failed check is recorded and the
// phase goes on; a lost window or view, a failed wait or pictures that could not be written end it
// with an error.
Task<Step> binPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Bin");
  app::Workspace& workspace = workspaceOf(run);
  app::EditorState& editor = workspace.editor();

  editor.setActivePanel(app::WorkspacePanel::bin);
  workspace.selectAll();
  checks.check("⌘A in the bin selects every bin item", editor.binSelection().size() == 48);
  editor.setBinSearch("sunrise 01");
  const auto shown = static_cast<std::int64_t>(workspace.visibleBinAssets().size());
  // The eleven are 001 and the ten from 010 to 019. "Sunrise 001" doesn't contain "sunrise 01" in
  // one piece, so the count holds only when the words are matched separately.
  checks.check("bin search filters by name (001, 010–019)", shown == 11,
               [shown] { return plainForm(shown); });
  // The search is emptied again so that the later steps work on an unfiltered bin.
  editor.setBinSearch("");

  // A copy, so the ids picked from it stay the same while the steps below remove, add and undo.
  const std::vector<MediaAsset> assets = workspace.project().assets.toVector();
  const auto assetID = [&assets](std::size_t i) {
    // A missing image gives a default Uuid, which lets the checks fail without reading past the
    // end.
    return i < assets.size() ? assets[i].id : Uuid();
  };
  const Uuid a0 = assetID(0);
  workspace.selectBinAsset(a0, SelectionLogic::Modifier::none);
  // Acts on the bin because that panel was made active above. The image still has a clip, so the
  // removal should only be left pending, with all 48 images in place.
  workspace.deleteSelection();
  checks.check(
      "removing a used image asks first",
      editor.pendingAssetRemoval() == std::optional(app::IDSet{a0}) && assetCount(run) == 48);
  // Calls the removal directly in place of an answer to the question. One image and its single
  // clip go, which leaves 47 of each.
  workspace.removeAssets({a0});
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("confirming removes the image and its clip",
               assetCount(run) == 47 && clipCount(run) == 47);
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // Comparing the clip ids with the reference shows that the same clips are back in the same
  // order, which a count alone would not.
  checks.check("undo restores both",
               assetCount(run) == 48 && clipIDs(workspace.project()) == run.reference);

  const Uuid a1 = assetID(1);
  // This image already has one clip, so the second one makes 49 clips and a usage of 2.
  workspace.addClips({a1});
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  {
    const auto& usage = workspace.usage();
    const auto found = usage.find(a1);
    checks.check("double-click path (add to timeline) appends and bumps the usage badge",
                 clipCount(run) == 49 && found != usage.end() && found->second == 2);
  }
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  const std::vector<Uuid> ids{assetID(2), assetID(3)};
  const std::unique_ptr<QMimeData> dragged(app::makeAssetDragMimeData(ids));
  const std::optional<QByteArray> payload = loadData(*dragged, assetIDsMimeType);
  checks.check("the bin's drag payload round-trips asset ids",
               payload && app::decodeAssetIDs(*payload) == ids);

  const auto canvases = viewsOf<app::TimelineCanvasView>(&windowOf(run));
  if (canvases.isEmpty()) {
    checks.check("the timeline view is in the window", false);
  } else {
    // The view can be destroyed while the phase is suspended. The QPointer then turns null, and it
    // is tested again before the view is used after a wait.
    QPointer<app::TimelineCanvasView> canvas = canvases.front();
    workspace.zoomToFit();
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    if (canvas.isNull()) co_return std::unexpected(RunError::gone("the timeline view"));

    QMimeData pasteboard;
    pasteboard.setData(assetIDsMimeType, payload.value_or(QByteArray()));
    // At three frames a clip, the tenth clip covers positions 27 to 30. 29.5 is past its middle at
    // 28.5, so the insertion index is 10, behind that clip.
    const QPointF inTenth(editor.layout().xOfPosition(29.5), dropY);
    const bool copies = hoverDrag(canvas, pasteboard, inTenth);
    const auto indicator = editor.dropIndicatorIndex();
    checks.check("dragging bin items over the timeline shows the insertion indicator",
                 copies && indicator == 10,
                 [indicator] { return details::labelled("indicator ", indicator, "none"); });
    // The two items become clips 10 and 11 and bring the count to 50. The size is tested before
    // those two places are read.
    const bool taken = dropPayload(canvas, pasteboard, inTenth);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    {
      const Project& project = workspace.project();
      checks.check("dropping bin items inserts clips at the drop index",
                   taken && clipCount(run) == 50 && project.clips.size() > 11 &&
                       project.clips[10].assetID == ids[0] && project.clips[11].assetID == ids[1] &&
                       !editor.dropIndicatorIndex().has_value());
    }
    undo(run);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);

    // These pictures are named from "Sunrise 001.jpg" on, like the ones already in the bin, so the
    // check below needs the path as well as the name to tell them apart.
    auto writingDropped =
        writePictures(run, run.runFolder / "Dropped", 3, {640, 360}, 0.9, Milliseconds{60'000});
    const auto dropped = co_await std::move(writingDropped);
    if (!dropped) co_return std::unexpected(dropped.error());
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    if (canvas.isNull()) co_return std::unexpected(RunError::gone("the timeline view"));
    pasteboard.clear();
    pasteboard.setUrls(fileUrls(*dropped));
    // 0.5 lies before the first clip's middle at 1.5, so the drop index is 0.
    const QPointF atStart(editor.layout().xOfPosition(0.5), dropY);
    const bool filesTaken = dropPayload(canvas, pasteboard, atStart);
    // The files are imported after the drop has returned, so the clip count is watched until it
    // leaves 48.
    auto importingDropped = waitForDropImport(run, 48);
    if (auto waited = co_await std::move(importingDropped); !waited)
      co_return std::unexpected(waited.error());
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    {
      const auto second = workspace.asset(1);
      // Three new files add three images and three clips, so both counts go from 48 to 51.
      checks.check(
          "dropping files from the file manager on the timeline imports and inserts them at the "
          "drop index",
          filesTaken && clipCount(run) == 51 && assetCount(run) == 51 &&
              fileNameOfClip(workspace, 0) == "Sunrise 001.jpg" && second &&
              second->path.find("Dropped") != std::string::npos,
          [&run] { return details::counted(clipCount(run), " clips"); });
    }
    undo(run);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    if (canvas.isNull()) co_return std::unexpected(RunError::gone("the timeline view"));

    pasteboard.clear();
    // Given as 005 before 002 on purpose: the check expects 002 first, which shows that the drop
    // sorts by name. The files are known, so clips rise to 50 while images stay at 48.
    pasteboard.setUrls(fileUrls({run.runFolder / "Sample" / "Sunrise 005.jpg",
                                 run.runFolder / "Sample" / "Sunrise 002.jpg"}));
    (void)dropPayload(canvas, pasteboard, atStart);
    auto importingKnown = waitForDropImport(run, 48);
    if (auto waited = co_await std::move(importingKnown); !waited)
      co_return std::unexpected(waited.error());
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    checks.check(
        "dropping files already in the bin adds clips for the existing images, in name order",
        clipCount(run) == 50 && assetCount(run) == 48 &&
            fileNameOfClip(workspace, 0) == "Sunrise 002.jpg" &&
            fileNameOfClip(workspace, 1) == "Sunrise 005.jpg",
        [&run] {
          return details::twoCounts(clipCount(run), " clips", assetCount(run), " assets");
        });
    undo(run);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
  }

  // A large import with "add imports to the timeline" off, followed turn by turn.
  auto writingProgress =
      writePictures(run, run.runFolder / "Progress", 300, {160, 90}, 0.6, Milliseconds{60'000});
  if (auto written = co_await std::move(writingProgress); !written)
    co_return std::unexpected(written.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  workspace.preferences().setAddImportsToTimeline(false);
  // Shared with the callback, because this coroutine can return early, at the deadline for
  // example, while the import is still running and has yet to report.
  auto summary = std::make_shared<std::optional<app::ImportSummary>>();
  workspace.importURLs({run.runFolder / "Progress"}, std::nullopt,
                       [summary](const app::ImportSummary& done) { *summary = done; });
  std::int64_t largestTotal = 0;
  const auto deadline = Clock::now() + Milliseconds{120'000};
  while (!summary->has_value()) {
    if (Clock::now() >= deadline)
      co_return std::unexpected(
          RunError::failed("the import of 300 photos did not finish in 120 s"));
    // The progress is gone once the import is done, so the largest total is collected while it
    // runs.
    if (const auto& progress = editor.importProgress())
      largestTotal = std::max(largestTotal, std::max<std::int64_t>(progress->total, 0));
    // A pause of 0 ms gives the event loop a turn; without it the import could not report back and
    // this loop would hold the thread.
    auto turn = pause(run, Milliseconds{0});
    if (auto turned = co_await std::move(turn); !turned) co_return std::unexpected(turned.error());
  }
  checks.check("import progress reaches the status bar",
               largestTotal == 300 && !editor.importProgress().has_value(),
               [largestTotal] { return details::labelled("max total seen ", largestTotal); });
  // The loop ended because the summary arrived, so it can be read here. All 300 photos are in the
  // bin, and the timeline keeps its 48 clips.
  checks.check(
      "with “add imports to the timeline” off, imports go to the bin only",
      (*summary)->added == 300 && (*summary)->addedToTimeline == 0 && clipCount(run) == 48);
  // Switched back on so that later imports in the run reach the timeline again.
  workspace.preferences().setAddImportsToTimeline(true);
  // One undo has to take back all 300 images at once.
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("undo that import", assetCount(run) == 48);

  // The same `selectAll` selected bin items at the start of the phase; the active panel decides
  // what it acts on.
  editor.setActivePanel(app::WorkspacePanel::timeline);
  workspace.selectAll();
  checks.check("⌘A on the timeline selects every clip", editor.selection().size() == 48);
  workspace.clearSelection();
  checks.check("⇧⌘A clears it", editor.selection().empty());
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
