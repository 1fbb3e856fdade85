/*
 * Toggles the guides, changes the sequence's shape and exports stills, checking what the monitor
 * shows and what reaches the file. Rectangles tell whether the guides lie on the picture; pixel
 * samples tell whether they got into it, first in the monitor's own frame and then in an exported
 * PNG set against a separate render. The order matters: the first sample is taken before the
 * guides are switched on, and the PNG is exported while they are still showing. The window can go
 * away during a wait, so the views are held by QPointer and tested again afterwards.
 */
#include "devmodes/selfcheck/onboarding/guides_export_frame.hpp"

#include <QImageReader>
#include <QMimeDatabase>
#include <cmath>

#include "app/panels/monitor_canvas_view.hpp"
#include "app/panels/safe_area_guides_view.hpp"
#include "core/model/sequence_preset.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;
using Kind = SafeAreaGuide::Kind;

namespace {

// Export Frame of the playhead's frame, awaited.
StageTask exportFrame(RunState& run, std::filesystem::path file, StillExporter::Format format) {
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace, file, format](Completion<std::string> done) {
    // The workspace can go between setting up the callback and this call; done must still be
    // called, or the wait would only end at its time limit.
    if (workspace.isNull()) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    workspace->exportFrame(std::nullopt, file, format, [done](auto written) {
      // Success is passed on as an empty text and a failed export as its description, which leaves
      // the wait's own error for running out of time.
      done(written ? std::string() : written.error().errorDescription());
    });
  };
  auto exporting = callback<std::string>(run.waits, shortWorkLimit, std::move(start));
  auto exported = co_await std::move(exporting);
  if (!exported)
    co_return std::unexpected(
        timedOutWaitingFor(run, "Export Frame of " + file.filename().string(), exported.error()));
  if (!exported->empty()) co_return std::unexpected(RunError::failed(*exported));
  co_return StageResult{};
}

// Frame 72 of the project at its size by a render chain of its own, on a worker.
Task<std::expected<QImage, RunError>> plainRender(RunState& run, Project project,
                                                  std::int64_t frame) {
  // The worker owns its copy of the project, so the workspace may change its own meanwhile, and a
  // new cache keeps the monitor's cached pictures out of the result.
  auto render = [project = std::move(project), frame] {
    auto cache = std::make_shared<ImageCache>(ImageCache::defaultBudget());
    auto loader = std::make_shared<ImageLoader>(cache);
    FrameRenderer renderer(loader);
    const RenderPlan plan(project);
    return qImageOf(renderer.image(frame, plan,
                                   static_cast<std::int32_t>(project.sequence.width.value()),
                                   static_cast<std::int32_t>(project.sequence.height.value())));
  };
  auto rendering = onWorker(run.waits, shortWorkLimit, std::move(render));
  auto rendered = co_await std::move(rendering);
  if (!rendered)
    co_return std::unexpected(timedOutWaitingFor(run, "the plain render", rendered.error()));
  co_return std::move(*rendered);
}

bool guidesOverPicture(app::MonitorCanvasView& monitor) {
  const app::SafeAreaGuidesView* guides = monitor.guidesView();
  return guides != nullptr && guides->picture() == monitor.imageFrame();
}

}  // namespace

GuideKinds kindsOf(const std::vector<app::MonitorGeometry::GuideFrame>& frames) {
  GuideKinds kinds;
  // The order of the frames is kept, because the checks compare whole lists: action then title
  // isn't equal to title then action.
  for (const auto& [kind, frame] : frames) kinds.push_back(kind);
  return kinds;
}

std::optional<double> actionSafeShare(const std::vector<app::MonitorGeometry::GuideFrame>& frames,
                                      double boundsWidth) {
  if (frames.empty() || boundsWidth <= 0) return std::nullopt;
  // The first frame is taken for action-safe without looking at its kind, which holds as long as
  // the stage's preceding check on the kinds does. A guide 930 wide in bounds of 1000 gives 0.93.
  return frames.front().second.width() / boundsWidth;
}

std::string imageTypeIdentifier(const std::filesystem::path& file) {
  return QMimeDatabase()
      .mimeTypeForFile(QString::fromStdString(file.string()), QMimeDatabase::MatchContent)
      .name()
      .toStdString();
}

QImage readBackImage(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  return reader.read();
}

StageTask checkGuidesAndExportFrame(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Safe-area guides and Export Frame");
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const auto monitors = viewsOf<app::MonitorCanvasView>(&windowOf(run));
  // Without a monitor or guides there is nothing to test, so one failed row is recorded and the
  // stage ends without an error.
  if (monitors.isEmpty() || monitors.front()->guidesView() == nullptr) {
    checks.check("the monitor view is in the window", false);
    co_return StageResult{};
  }
  QPointer<app::MonitorCanvasView> monitor = monitors.front();
  QPointer<app::SafeAreaGuidesView> guides = monitor->guidesView();
  // Asked again after waits, since the window or its views may be destroyed while the stage is
  // suspended, and the views must not be used before this has found them alive.
  const auto monitorGone = [&]() -> std::optional<RunError> {
    if (auto gone = lost(run)) return gone;
    if (monitor.isNull() || guides.isNull()) return RunError::gone("the monitor");
    return std::nullopt;
  };

  workspaceOf(run).playback().seek(72);
  auto beforeSampling = monitorSample(run);
  auto before = co_await std::move(beforeSampling);
  if (!before) co_return std::unexpected(before.error());
  if (auto gone = monitorGone()) co_return std::unexpected(*gone);

  workspaceOf(run).toggleSafeAreaGuides();
  // Only an error of the wait ends the stage here; whether the guides really came up is judged by
  // the check below.
  auto showing = watchFor(
      run.waits, [guides] { return !guides.isNull() && !guides->isHidden(); }, Milliseconds{2000});
  if (auto shown = co_await std::move(showing); !shown) co_return std::unexpected(shown.error());
  if (auto gone = monitorGone()) co_return std::unexpected(*gone);
  monitor->relayout();
  const QRectF guidesFrame = guides->picture();
  const QRectF imageFrame = monitor->imageFrame();
  // The width bound keeps two empty rectangles, which would be equal as well, from passing.
  checks.check("the guides button shows the guides over the monitor's picture",
               !guides->isHidden() && workspaceOf(run).preferences().showSafeAreaGuides() &&
                   guidesFrame == imageFrame && imageFrame.width() > 100,
               [&] { return details::twoRects("", guidesFrame, " vs ", imageFrame); });
  const auto frames = guides->guideFrames();
  checks.check("a 16:9 sequence gets action-safe and title-safe",
               kindsOf(frames) == GuideKinds{Kind::action, Kind::title});
  const double boundsWidth = guides->picture().width();
  const std::optional<double> share = actionSafeShare(frames, boundsWidth);
  // The share may be off by less than 0.01, so 0.925 passes and 0.945 doesn't.
  checks.check("action-safe is 93 % of the canvas on screen",
               share && std::fabs(*share - 0.93) < 0.01, [&] {
                 if (frames.empty()) return std::string("no guide frame");
                 return details::realOf("", frames.front().second.width(), boundsWidth);
               });

  auto afterSampling = monitorSample(run);
  auto after = co_await std::move(afterSampling);
  if (!after) co_return std::unexpected(after.error());
  // Both samples show the same frame in the same view, so the mean has to be exactly 0; samples
  // that yield no value fail instead of passing as equal.
  const std::optional<double> overlayDifference = meanDifference(before->bytes, after->bytes);
  checks.check("the guides aren't in the monitor's frame (same pixels as before)",
               overlayDifference && *overlayDifference == 0);

  const std::filesystem::path png = run.runFolder / "Frame with guides.png";
  auto exportingPNG = exportFrame(run, png, StillExporter::Format::png);
  if (auto exported = co_await std::move(exportingPNG); !exported) co_return exported;
  if (auto gone = monitorGone()) co_return std::unexpected(*gone);
  auto rendering = plainRender(run, workspaceOf(run).project(), 72);
  auto plain = co_await std::move(rendering);
  if (!plain) co_return std::unexpected(plain.error());
  const QImage written = readBackImage(png);
  // A null image would make the size and pixel rows meaningless, so one failed row takes their
  // place and the stage carries on.
  if (written.isNull() || plain->isNull()) {
    checks.check("the exported frame reads back", false);
  } else {
    checks.check("Export Frame writes a PNG at the sequence size (1920 \u00d7 1080)",
                 written.width() == 1920 && written.height() == 1080 &&
                     imageTypeIdentifier(png) == "image/png",
                 [&] { return details::pictureSize(written.width(), written.height()); });
    // The file is held against a fresh render instead of the monitor's picture; a mean difference
    // below 0.002 is allowed, where the monitor's own samples had to match exactly.
    const std::optional<double> exportedDifference =
        meanDifference(sample(written).bytes, sample(*plain).bytes);
    checks.check("guides are not in exported pixels (identical to a plain render)",
                 exportedDifference && *exportedDifference < 0.002,
                 [&] { return details::difference("difference {:.4f}", exportedDifference); });
  }

  if (auto gone = monitorGone()) co_return std::unexpected(*gone);
  const SequencePreset& vertical = SequencePreset::vertical();
  workspaceOf(run).setCanvasSize(vertical.width, vertical.height,
                                 QString::fromStdString("Use " + vertical.name));
  // The new shape has to reach the monitor before its layout is read below.
  auto idle = waitForIdleMonitor(run);
  if (auto waited = co_await std::move(idle); !waited) co_return waited;
  if (auto gone = monitorGone()) co_return std::unexpected(*gone);
  monitor->relayout();
  // The kinds must match in number and order, and a picture narrower than it is high shows that
  // the monitor itself has turned upright, not just the guides.
  checks.check(
      "a 9:16 sequence adds the app-interface zone",
      kindsOf(guides->guideFrames()) == GuideKinds{Kind::action, Kind::title, Kind::interface} &&
          guidesOverPicture(*monitor) &&
          monitor->imageFrame().width() < monitor->imageFrame().height());

  const std::filesystem::path jpeg = run.runFolder / "Vertical frame.jpg";
  auto exportingJPEG = exportFrame(run, jpeg, StillExporter::Format::jpeg);
  if (auto exported = co_await std::move(exportingJPEG); !exported) co_return exported;
  const QImage vertically = readBackImage(jpeg);
  if (vertically.isNull()) {
    checks.check("the JPEG frame reads back", false);
  } else {
    checks.check("Export Frame as JPEG at 9:16 writes 1080 \u00d7 1920",
                 vertically.width() == 1080 && vertically.height() == 1920 &&
                     imageTypeIdentifier(jpeg) == "image/jpeg",
                 [&] { return details::pictureSize(vertically.width(), vertically.height()); });
  }

  if (auto gone = monitorGone()) co_return std::unexpected(*gone);
  const SequencePreset& landscape = SequencePreset::hd1080();
  workspaceOf(run).setCanvasSize(landscape.width, landscape.height,
                                 QString::fromStdString("Use " + landscape.name));
  workspaceOf(run).toggleSafeAreaGuides();
  // A destroyed view ends the watch at once rather than at the time limit, and monitorGone then
  // turns it into an error.
  auto hiding = watchFor(
      run.waits, [guides] { return guides.isNull() || guides->isHidden(); }, Milliseconds{2000});
  if (auto hidden = co_await std::move(hiding); !hidden) co_return std::unexpected(hidden.error());
  if (auto gone = monitorGone()) co_return std::unexpected(*gone);
  checks.check("the button turns the guides off again",
               guides->isHidden() && !workspaceOf(run).preferences().showSafeAreaGuides());
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
