// The inspector panel on a 2,000-clip project with every clip selected and the Clip tab
// shown: one exposure edit of every clip, and the panel brought up to date and painted after
// it, against a 250 ms budget (the "budget_ms" and "within" counters; the median is the
// figure, since on a shared machine the worst run mostly measures the scheduler).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/inspector_panel.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/audio_output.hpp"
#include "app/workspace/workspace.hpp"
#include "bench/qt_bench_application.hpp"
#include "core/model/project_generator.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

constexpr double budgetMs = 250.0;

struct InspectorWindow {
  InspectorWindow() {
    bench::qtApplication();
    std::mt19937_64 rng(2'000);
    document = std::make_unique<QuorvaleDocument>(generateProject(
        rng, {.assets = 2'000, .clips = 2'000, .soundtrack = false, .overlays = false}));
    WorkspaceOptions options;
    options.playback.timer = false;
    options.playback.render = [](std::int64_t, const RenderPlan&, PixelSize) {
      return QImage(16, 9, QImage::Format_RGBA8888);
    };
    options.playback.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize,
                                   std::stop_token) {};
    options.playback.soundtrack.makeOutput = [] { return makeNullAudioOutput([] { return 0.0; }); };
    workspace = std::make_unique<Workspace>(*document, preferences, thumbnails, renderer, options);
    workspace->setUndoStack(&undo);
    panel = std::make_unique<InspectorPanel>(*workspace);
    panel->resize(320, 900);
    panel->show();
    workspace->selectAll();
    QCoreApplication::processEvents();
  }

  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(16 << 20);
  std::shared_ptr<FrameRenderer> renderer =
      std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(cache));
  Preferences preferences{std::filesystem::path{}};
  ThumbnailStore thumbnails{
      1 << 20, [](const MediaAsset&, std::int64_t) { return std::optional<QImage>{}; }};
  QUndoStack undo;
  std::unique_ptr<QuorvaleDocument> document;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<InspectorPanel> panel;
};

void InspectorPanelExposureOfEveryClip(benchmark::State& state) {
  InspectorWindow window;
  std::vector<double> runs;
  double exposure = 0;
  for (auto _ : state) {
    exposure = exposure >= 2 ? -2 : exposure + 0.25;
    const auto start = std::chrono::steady_clock::now();
    window.workspace->applyToSelectedClips(
        QStringLiteral("Change Exposure"),
        [exposure](Clip& clip) { clip.adjust.exposure = exposure; });
    QCoreApplication::processEvents();
    window.panel->repaint();
    runs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::ranges::sort(runs);
  const double median = runs.empty() ? 0 : runs[runs.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["budget_ms"] = budgetMs;
  state.counters["within"] = median <= budgetMs ? 1 : 0;
}
BENCHMARK(InspectorPanelExposureOfEveryClip)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
