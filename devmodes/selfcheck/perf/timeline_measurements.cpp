// The first half of a pass: the import and the project, the first redraw, the timeline's
// drawing, and the window's answer to clicks, select all and none, and trim steps.

#include <fmt/format.h>

#include <algorithm>

#include "core/base/date.hpp"
#include "core/media/media_importer.hpp"
#include "core/model/project_template.hpp"
#include "core/model/sequence_preset.hpp"
#include "core/timeline/clip_ops.hpp"
#include "devmodes/selfcheck/perf/perf_tools.hpp"
#include "devmodes/selfcheck/perf/performance_pass.hpp"
#include "devmodes/shared/timeline_draw_benchmark.hpp"

namespace quorvale::devmodes::perf {

namespace fs = std::filesystem;
using selfcheck::Task;

namespace {

constexpr double drawHeight = 240;
// The summary line in timeTimelineDrawing spells out "median of 50", so this number and that text
// have to change together.
constexpr std::int64_t draws = 50;

}  // namespace

// `photos` must hold at least `pass.size` paths, because the first `pass.size` are copied without
// a check of the length.
Task<StepResult> importAndBuild(Pass& pass, const std::vector<fs::path>& photos) {
  const std::vector<fs::path> urls(photos.begin(),
                                   photos.begin() + static_cast<std::ptrdiff_t>(pass.size));
  const double importStart = now();
  // The lambda holds its own copy of the paths, so the worker's list doesn't depend on this
  // coroutine's frame.
  auto work = [urls] {
    return MediaImporter::importImages(urls, {}, Date::now(), MediaImporter::defaultReadLimit());
  };
  // The limit is 1,800,000 ms, which is 30 minutes.
  auto importing =
      selfcheck::onWorker(pass.waits, selfcheck::Milliseconds{1'800'000}, std::move(work));
  auto imported = co_await std::move(importing);
  const double importSeconds = now() - importStart;
  // The window may have gone while this coroutine was suspended, so this test comes before
  // `pass.space()` and `pass.view()` are used.
  if (auto gone = pass.lost()) co_return std::unexpected(*gone);
  // Only an interruption ends the pass here; other errors go on with an empty asset list.
  if (!imported && imported.error().kind == selfcheck::RunError::Kind::interrupted)
    co_return std::unexpected(imported.error());
  // An import that failed as a whole leaves an empty project; the checks then say so.
  const std::vector<MediaAsset> assets = imported ? imported->assets : std::vector<MediaAsset>{};

  const SequencePreset& preset = SequencePreset::hd1080();
  Project project = makeProject(ProjectTemplate::timelapse, preset.width, preset.height);
  const std::vector<MediaAsset> added = ClipOps::addAssets(assets, project);
  std::vector<Uuid> ids;
  ids.reserve(assets.size());
  for (const MediaAsset& asset : assets) ids.push_back(asset.id);
  ClipOps::appendClips(ids, project);

  app::Workspace& workspace = pass.space();
  // The project is already built at this point, so the time covers just the replacement and the
  // redraw it causes.
  const double redrawStart = now();
  workspace.replaceProject(project,
                           QString::fromStdString(fmt::format("Performance {}", pass.size)));
  updateWindow(pass.view());
  const double redrawSeconds = now() - redrawStart;
  pass.checks.info(fmt::format(
      "import (metadata, warm cache) {:.2f} s; replacing the project and the first full redraw "
      "{:.0f} ms",
      importSeconds, redrawSeconds * 1000));
  // Switched after the clock was read, so the bin's change to the grid isn't part of the redraw
  // time.
  workspace.preferences().setBinViewMode(app::BinViewMode::grid);
  co_await selfcheck::settle(pass.waits);
  if (auto gone = pass.lost()) co_return std::unexpected(*gone);
  co_return StepResult{};
}

void timeTimelineDrawing(Pass& pass) {
  app::Workspace& workspace = pass.space();
  // A viewport narrower than 400 is measured as 400, so a width of 0 still gives a real drawing.
  const double width = std::max(workspace.editor().timelineViewportWidth(), 400.0);
  workspace.zoomToFit();
  const double fit = benchmarkTimelineDraw(workspace, draws, width, drawHeight);
  TimelineLayout zoomed;
  zoomed.pixelsPerFrame = 30;
  // Scrolls to frame `pass.size / 2` at 30 pixels per frame: a size of 500 gives 250 * 30 = 7500.
  zoomed.scrollX = static_cast<double>(pass.size / 2) * 30;
  zoomed.leadingInset = 10;
  workspace.editor().setLayout(zoomed);
  const double close = benchmarkTimelineDraw(workspace, draws, width, drawHeight);
  // Leaves the fitted layout behind, so the close-up doesn't carry over into what is measured
  // next.
  workspace.zoomToFit();
  pass.checks.info(fmt::format(
      "timeline canvas draw ({:.0f} pt wide): fit {:.2f} ms, zoomed in with thumbnails {:.2f} ms "
      "(median of 50)",
      width, fit * 1000, close * 1000));
}

void timeClicksAndTrims(Pass& pass) {
  app::Workspace& workspace = pass.space();
  pass.clipIDs = workspace.clipIDs();
  workspace.editor().setActivePanel(app::WorkspacePanel::timeline);
  const auto count = static_cast<std::int64_t>(pass.clipIDs.size());
  const std::string sentence = pass.sentence(
      "clips: a click and a trim step update the window in well under 100 ms (median)");
  // Returning here also protects the `% count` and `at` below, which need at least one clip.
  if (count == 0) {
    // Nothing to click or trim: the budget can't be shown to hold.
    pass.checks.check(sentence, false,
                      [count] { return fmt::format("{} clips in the project", count); });
    return;
  }

  Durations clicks;
  for (std::int64_t k = 0; k < 15; ++k) {
    const double start = now();
    // Steps of 37 spread the clicks over the timeline: with 100 clips they land on 0, 37, 74, 11,
    // 48 and so on.
    workspace.selectClips({pass.clipIDs.at(static_cast<std::size_t>((37 * k) % count))});
    updateWindow(pass.view());
    clicks.push_back(now() - start);
  }
  Durations selects;
  for (int i = 0; i < 8; ++i) {
    const double start = now();
    // Even turns select all and odd turns clear, so the eight turns end with nothing selected.
    if (i % 2 == 0) {
      workspace.selectAll();
    } else {
      workspace.clearSelection();
    }
    updateWindow(pass.view());
    selects.push_back(now() - start);
  }
  // The clip in the middle of the pass's project, or of the project there is when the import
  // left it shorter.
  const std::int64_t middle = pass.size / 2 < count ? pass.size / 2 : count / 2;
  // With a size of 500 and 200 clips, 250 would be past the end, so clip 100 is taken.
  const Uuid trimmed = pass.clipIDs.at(static_cast<std::size_t>(middle));
  Durations trims;
  workspace.beginTrim();
  for (std::int64_t j = 0; j < 15; ++j) {
    const double start = now();
    // The value runs 1, 2, 3, 4, 5 and starts over, so no step asks for the same value as the step
    // before it.
    workspace.trimClip(trimmed, (j % 5) + 1);
    updateWindow(pass.view());
    trims.push_back(now() - start);
  }
  // Ends the trim by cancelling it, so the fifteen steps aren't kept as an edit.
  workspace.cancelTrim();

  pass.checks.info(fmt::format(
      "window update after a click on a clip: {}; select all / none: {}; one trim step: {}",
      timingText(clicks), timingText(selects), timingText(trims)));
  // Times are in seconds, so 0.1 is the 100 ms of the sentence. Select all and none are reported
  // above but don't decide the result.
  pass.checks.check(sentence, median(clicks) < 0.1 && median(trims) < 0.1,
                    [&] { return timingText(clicks) + " / " + timingText(trims); });
}

}  // namespace quorvale::devmodes::perf
