// The inspector panel on a 2,000-clip project with every clip selected and the Clip tab
// shown: one exposure edit of every clip, and the panel brought up to date and painted after
// it, against a 250 ms budget (the "budget_ms" and "within" counters; the median is the
// figure, since on a shared machine the worst run mostly measures the scheduler).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/inspector_panel.hpp"
#include "app/kit/theme.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

constexpr double budgetMs = 250.0;

struct InspectorWindow : bench::HeadlessWorkspace {
  InspectorWindow()
      : HeadlessWorkspace(
            bench::generatedProject(
                {.assets = 2'000, .clips = 2'000, .soundtrack = false, .overlays = false}),
            {.imageCacheBytes = 16 << 20}) {
    panel = std::make_unique<InspectorPanel>(*workspace);
    panel->resize(320, 900);
    panel->show();
    workspace->selectAll();
    QCoreApplication::processEvents();
  }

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
