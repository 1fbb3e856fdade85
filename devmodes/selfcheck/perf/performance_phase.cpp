/*
 * Runs the whole phase: it finds the photos, warms up on one of them and then makes one pass for
 * each project size that has enough photos. A Pass carries the shared state (checks, waits,
 * window, workspace, clip ids) through the steps, which runPass calls in a fixed order. Steps that
 * wait return an error, which travels up unchanged and ends the phase, while a missed budget is
 * only a failed check. The window and workspace are held by QPointer because either can vanish
 * during a wait.
 */
#include "devmodes/selfcheck/perf/performance_phase.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <QMainWindow>
#include <QtGlobal>
#include <algorithm>
#include <stdexcept>

#include "core/base/byte_count_text.hpp"
#include "core/base/date.hpp"
#include "core/media/media_importer.hpp"
#include "devmodes/selfcheck/perf/perf_tools.hpp"
#include "devmodes/selfcheck/perf/performance_pass.hpp"

namespace quorvale::devmodes {

namespace fs = std::filesystem;
using selfcheck::RunError;
using selfcheck::Task;

PerformanceOptions PerformanceOptions::fromEnvironment() {
  PerformanceOptions options;
  // Unset leaves the option without a value. A set value is kept as raw text and only compared
  // later, so a wrong one isn't reported; it just matches no pass.
  if (qEnvironmentVariableIsSet("QUORVALE_PERF_PROFILE"))
    options.profile = qEnvironmentVariable("QUORVALE_PERF_PROFILE").toStdString();
  return options;
}

namespace perf {

std::optional<RunError> Pass::lost() const {
  const app::Workspace* live = workspace.data();
  // A closed workspace counts as lost even while the object still exists. space() tests only for
  // null, so this is the stricter of the two.
  if (live == nullptr || live->isClosed()) return RunError::gone("the workspace");
  if (window.isNull()) return RunError::gone("the window");
  return std::nullopt;
}

app::Workspace& Pass::space() const {
  app::Workspace* live = workspace.data();
  if (live == nullptr) throw std::runtime_error("the workspace went away");
  return *live;
}

QWidget& Pass::view() const {
  QWidget* live = window.data();
  if (live == nullptr) throw std::runtime_error("the window went away");
  return *live;
}

std::string Pass::sentence(std::string_view rest) const {
  return fmt::format("{} {}", size, rest);
}

void profilingStretch(Pass& pass) {
  // The later modulo by the number of clips relies on this check for an empty list.
  if (!profiles(pass.options.profile, pass.size) || pass.clipIDs.empty()) return;
  app::Workspace& workspace = pass.space();
  // The process id lets an outside profiler attach, and the start and end lines bound the stretch
  // it should watch.
  pass.checks.bare(fmt::format("PROFILE: start (pid {})", ::getpid()));
  // Makes no selection of its own first: the edits go to whatever timeInspectorEdit left selected,
  // which is why that step must run before this one.
  for (int k = 0; k < 150; ++k) {
    // Cycles through 0.1, 0.2 and 0.3, so each edit changes the value set by the one before.
    const double exposure = ((k % 3) + 1) * 0.1;
    workspace.applyToSelectedClips(QStringLiteral("Change Exposure"),
                                   [exposure](Clip& clip) { clip.adjust.exposure = exposure; });
    updateWindow(pass.view());
  }
  // Takes the edits back by name, so that playback and export don't run on the changed exposure.
  while (QUndoStack* undo = workspace.undoStack()) {
    if (!undo->canUndo() || undo->undoText() != QStringLiteral("Change Exposure")) break;
    undo->undo();
  }
  workspace.clearSelection();
  const auto count = static_cast<std::int64_t>(pass.clipIDs.size());
  for (std::int64_t k = 0; k < 300; ++k) {
    // Strides of 37 jump across the timeline instead of walking along it. With 1000 clips, k = 27
    // picks 999 and k = 28 picks 36; since 37 shares no factor with 1000 or 2000, the 300 picks
    // are all different there.
    workspace.selectClips({pass.clipIDs.at(static_cast<std::size_t>((37 * k) % count))});
    updateWindow(pass.view());
  }
  pass.checks.bare("PROFILE: end");
}

namespace {

// The window's content: a main window's central widget, else the window itself.
QWidget* contentOf(QWidget* window) {
  // A main window without a central widget gives null, which ends the phase right after its
  // header.
  if (auto* main = qobject_cast<QMainWindow*>(window)) return main->centralWidget();
  return window;
}

// Imports one photo on a worker before anything is timed, and uses the result only for the line
// about image size.
Task<StepResult> warmUp(const selfcheck::Waits& waits, selfcheck::SmokeChecks& checks,
                        const fs::path& photo) {
  auto work = [photo] {
    const std::vector<fs::path> urls{photo};
    return MediaImporter::importImages(urls, {}, Date::now(), MediaImporter::defaultReadLimit());
  };
  auto importing = selfcheck::onWorker(waits, selfcheck::Milliseconds{120'000}, std::move(work));
  const auto imported = co_await std::move(importing);
  if (!imported) {
    // Only an interruption ends the phase here. After any other failure, such as running out of
    // time, the passes still run and show the outcome in their own checks.
    if (imported.error().kind == RunError::Kind::interrupted)
      co_return std::unexpected(imported.error());
    co_return StepResult{};
  }
  // A photo that can't be read can leave the list empty; then the line is left out.
  if (!imported->assets.empty()) {
    const MediaAsset& asset = imported->assets.front();
    checks.info(fmt::format("images: {} × {} JPEG, {} each", asset.pixelWidth, asset.pixelHeight,
                            byteCountText(asset.fileSize)));
  }
  co_return StepResult{};
}

// The order matters: the inspector edit puts back the grid mode after the bin scrolling and makes
// the selection that the profiling stretch edits. The first step to fail ends the pass, and the
// later ones don't run.
Task<StepResult> runPass(Pass& pass, const std::vector<fs::path>& photos) {
  pass.checks.info(fmt::format("— {} clips —", groupedCount(pass.size)));
  {
    auto building = importAndBuild(pass, photos);
    if (auto built = co_await std::move(building); !built) co_return std::unexpected(built.error());
  }
  timeTimelineDrawing(pass);
  timeClicksAndTrims(pass);
  {
    auto scrolling = timeBinScrolling(pass);
    if (auto scrolled = co_await std::move(scrolling); !scrolled)
      co_return std::unexpected(scrolled.error());
  }
  timeInspectorEdit(pass);
  profilingStretch(pass);
  {
    auto playing = measurePlayback(pass);
    if (auto played = co_await std::move(playing); !played)
      co_return std::unexpected(played.error());
  }
  auto exporting = timeExport(pass);
  if (auto exported = co_await std::move(exporting); !exported)
    co_return std::unexpected(exported.error());
  co_return StepResult{};
}

}  // namespace
}  // namespace perf

Task<std::expected<void, RunError>> measurePerformance(selfcheck::SmokeChecks& checks,
                                                       const selfcheck::Waits& waits,
                                                       fs::path folder,
                                                       QPointer<app::Workspace> workspace,
                                                       QPointer<QWidget> window, fs::path runFolder,
                                                       PerformanceOptions options) {
  checks.phase("Performance");
  QWidget* content = window ? perf::contentOf(window.data()) : nullptr;
  // A window or workspace gone before the start counts as success with nothing measured; from the
  // first pass on, the same loss is an error.
  if (content == nullptr || workspace.isNull()) co_return std::expected<void, RunError>{};
  // min_element below is dereferenced, so the list must not be empty.
  if (options.passSizes.empty()) co_return std::expected<void, RunError>{};

  const std::vector<fs::path> photos = perf::scanPhotos(folder);
  const std::int64_t minimum =
      *std::min_element(options.passSizes.begin(), options.passSizes.end());
  if (static_cast<std::int64_t>(photos.size()) < minimum) {
    checks.info(fmt::format("need at least {} JPEGs in {}; found {}", perf::groupedCount(minimum),
                            folder.string(), photos.size()));
    co_return std::expected<void, RunError>{};
  }
  {
    auto warming = perf::warmUp(waits, checks, photos.front());
    if (auto warmed = co_await std::move(warming); !warmed)
      co_return std::unexpected(warmed.error());
  }
  for (const std::int64_t size : options.passSizes) {
    // With 1500 photos and the default sizes, the pass of 1000 runs and that of 2000 is left out
    // without a line.
    if (size > static_cast<std::int64_t>(photos.size())) continue;
    // Each size gets a new Pass with no clip ids yet. It refers to the options instead of copying
    // them; they live in this coroutine's frame and so outlast every pass.
    perf::Pass pass{checks, waits, workspace, window, content, options, runFolder, size, {}};
    // The previous pass or the warm-up may have waited long enough for the window to go.
    if (auto gone = pass.lost()) co_return std::unexpected(*gone);
    auto running = perf::runPass(pass, photos);
    if (auto ran = co_await std::move(running); !ran) co_return std::unexpected(ran.error());
  }
  co_return std::expected<void, RunError>{};
}

}  // namespace quorvale::devmodes
