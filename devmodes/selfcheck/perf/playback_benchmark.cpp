/*
 * Imports a folder of images on a worker, builds a one-frame-per-image project from them, puts it
 * into the open workspace and plays it once at each listed monitor quality, printing one line of
 * figures per run. The workspace is held through a QPointer and looked up again after each
 * co_await, because it can be closed or destroyed while the coroutine is suspended. Each run needs
 * the same order: set the quality, stop and rewind, wait for pending renders, play, stop, then
 * read the statistics.
 */
#include "devmodes/selfcheck/perf/playback_benchmark.hpp"

#include <fmt/format.h>

#include "core/base/date.hpp"
#include "core/media/media_importer.hpp"
#include "core/model/project_template.hpp"
#include "core/model/sequence_preset.hpp"
#include "core/timeline/clip_ops.hpp"
#include "devmodes/selfcheck/perf/playback_figures.hpp"

namespace quorvale::devmodes {

namespace fs = std::filesystem;
using selfcheck::Milliseconds;
using selfcheck::RunError;
using selfcheck::Task;
using Result = std::expected<void, RunError>;

namespace {

struct Quality {
  app::MonitorQuality quality;
  std::string_view title;  // as the quality menus show it
};
constexpr Quality qualities[] = {{app::MonitorQuality::auto_, "Auto (Match Monitor)"},
                                 {app::MonitorQuality::half, "Half Resolution"},
                                 {app::MonitorQuality::full, "Full Resolution"}};

// The workspace while it lives and is open.
app::Workspace* alive(const QPointer<app::Workspace>& workspace) {
  // A QPointer turns null only when the object is destroyed, so a workspace that is closed but not
  // yet deleted needs the second test.
  app::Workspace* live = workspace.data();
  return live != nullptr && !live->isClosed() ? live : nullptr;
}

RunError gone() {
  return RunError::gone("the workspace");
}

}  // namespace

std::string playbackBenchmarkLine(std::string_view qualityTitle, const PixelSize& renderSize,
                                  const app::PlaybackStats& stats) {
  const perf::PlaybackFigures figures = perf::figuresOf(stats);
  return fmt::format(
      "{} ({}): {} frames due in 5 s, {} presented ({:.0f}%), {} dropped, {:.1f} ms average "
      "render",
      qualityTitle, renderSize.description(), figures.due, figures.presented, figures.percent,
      figures.dropped, figures.averageRenderMs);
}

Task<Result> benchmarkPlayback(selfcheck::SmokeChecks& checks, const selfcheck::Waits& waits,
                               fs::path folder, QPointer<app::Workspace> workspace,
                               PlaybackBenchmarkTimes times) {
  checks.phase("Playback benchmark");
  // The closure takes its own copy of the folder, so the worker does not read from the coroutine's
  // frame.
  auto work = [folder] {
    const std::vector<fs::path> urls{folder};
    return MediaImporter::importImages(urls, {}, Date::now(), MediaImporter::defaultReadLimit());
  };
  // The limit is 1,800,000 ms, which is 30 minutes.
  auto importing = selfcheck::onWorker(waits, Milliseconds{1'800'000}, std::move(work));
  const auto imported = co_await std::move(importing);
  app::Workspace* live = alive(workspace);
  if (live == nullptr) co_return std::unexpected(gone());
  // Only an interruption is passed on as an error. Any other import error falls through to the
  // next test and is reported as a folder without images.
  if (!imported && imported.error().kind == RunError::Kind::interrupted)
    co_return std::unexpected(imported.error());
  if (!imported || imported->assets.empty()) {
    checks.info("no images in " + folder.string());
    co_return Result{};
  }
  const std::vector<MediaAsset>& assets = imported->assets;
  const SequencePreset& preset = SequencePreset::hd1080();
  Project project = makeProject(ProjectTemplate::timelapse, preset.width, preset.height);
  // The assets go in before the clips, since appendClips receives only their ids and the project.
  ClipOps::addAssets(assets, project);
  std::vector<Uuid> ids;
  ids.reserve(assets.size());
  for (const MediaAsset& asset : assets) ids.push_back(asset.id);
  ClipOps::appendClips(ids, project);
  live->replaceProject(project, QStringLiteral("Benchmark"));
  // The size printed is that of the first image alone; front() is valid because an empty import
  // has already returned.
  checks.info(fmt::format("{} images, {}×{}, 1 frame each at 24 fps", assets.size(),
                          static_cast<std::int64_t>(assets.front().pixelWidth),
                          static_cast<std::int64_t>(assets.front().pixelHeight)));

  for (const Quality& quality : qualities) {
    live->preferences().setMonitorQuality(quality.quality);
    app::PlaybackEngine& engine = live->playback();
    // Stopping and seeking to 0 makes each quality play from the same first frame.
    engine.requestFrame(live->editor().playheadFrame(), true);
    engine.stop();
    engine.seek(0);
    // Reaching this deadline is no error: playback starts anyway, even if the engine is still
    // busy.
    const auto deadline = selfcheck::Clock::now() + times.idleLimit;
    while (!live->playback().isIdle() && selfcheck::Clock::now() < deadline) {
      co_await selfcheck::sleep(waits, Milliseconds{10});
      live = alive(workspace);
      if (live == nullptr) co_return std::unexpected(gone());
    }

    live->togglePlay();
    co_await selfcheck::sleep(waits, times.play);
    live = alive(workspace);
    if (live == nullptr) co_return std::unexpected(gone());
    if (waits.interrupted()) co_return std::unexpected(RunError::interrupted());
    // A timeline shorter than the wait has stopped at its end by itself; toggling it then
    // would start it again.
    if (live->playback().isPlaying()) live->togglePlay();
    // The figures are read after playback has stopped and before the next round seeks and plays
    // again.
    checks.info(playbackBenchmarkLine(quality.title, live->playback().renderSize(),
                                      live->playback().stats()));
    co_await selfcheck::sleep(waits, times.pause);
    live = alive(workspace);
    if (live == nullptr) co_return std::unexpected(gone());
    if (waits.interrupted()) co_return std::unexpected(RunError::interrupted());
  }
  // The loop ends at full resolution, so the preference is set to Auto here, whatever it was
  // before the benchmark, and the frame at the playhead is requested again.
  live->preferences().setMonitorQuality(app::MonitorQuality::auto_);
  live->playback().requestFrame(live->editor().playheadFrame(), true);
  co_return Result{};
}

}  // namespace quorvale::devmodes
