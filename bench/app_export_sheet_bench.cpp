// What the export and relink sheets cost the GUI thread on a 2,000-clip, 10,000-photo project:
// opening the export sheet (form, estimate and the preview's request), one settings change
// (estimate, form and warnings again) and opening the relink sheet with 2,000 offline photos.
// Budget: 250 ms each, what an edit of every clip may take ("budget_ms", "within").
//
// A pair of small real exports, one with the sheet's progress page shown and updating and one
// without any sheet, measures what watching an export costs: the first's time over the
// second's should stay at most 1.05. CPU time is reported beside wall time, as the machine may
// be shared.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/sheets/export_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"
#include "core/platform/files/test_folder_support.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;
namespace fs = std::filesystem;

constexpr double budgetMs = 250.0;

// Every photo path names a file that doesn't exist, so all of them are offline.
Project bigProject(std::size_t photos) {
  Project project = bench::generatedProject({.assets = photos, .clips = 2'000}, 10'000);
  project.sequence.frameRate = StandardRates::fps24;
  project.sequence.setSize({1920, 1080});
  return project;
}

struct Window : bench::HeadlessWorkspace {
  explicit Window(Project project) : HeadlessWorkspace(std::move(project)) { settle(); }
  static void settle() { QCoreApplication::processEvents(); }
};

void report(benchmark::State& state, double totalMs, std::int64_t rounds) {
  state.counters["budget_ms"] = budgetMs;
  const double meanMs = rounds > 0 ? totalMs / static_cast<double>(rounds) : 0.0;
  state.counters["within"] = meanMs <= budgetMs ? 1 : 0;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Times each opening of a `Sheet` until it has been shown and its first events handled; the
// sheet closes outside the timing.
template <class Sheet>
void timedOpening(benchmark::State& state, Window& window) {
  double totalMs = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      Sheet sheet(*window.workspace);
      sheet.show();
      Window::settle();
      totalMs += since(start);
      ++rounds;
      state.PauseTiming();
    }
    Window::settle();
    state.ResumeTiming();
  }
  report(state, totalMs, rounds);
}

void ExportSheetOpen(benchmark::State& state) {
  Window window(bigProject(10'000));
  timedOpening<ExportSheet>(state, window);
}
BENCHMARK(ExportSheetOpen)->Unit(benchmark::kMillisecond);

void ExportSheetSettingsChange(benchmark::State& state) {
  Window window(bigProject(10'000));
  ExportSheet sheet(*window.workspace);
  sheet.show();
  Window::settle();
  double totalMs = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    ExportSettings next = sheet.settings();
    next.scale = rounds % 2 == 0 ? 0.5 : 1.0;
    const auto start = std::chrono::steady_clock::now();
    sheet.setSettings(next);
    Window::settle();
    totalMs += since(start);
    ++rounds;
  }
  report(state, totalMs, rounds);
}
BENCHMARK(ExportSheetSettingsChange)->Unit(benchmark::kMillisecond);

void RelinkSheetOpenWith2000Offline(benchmark::State& state) {
  Window window(bigProject(2'000));
  window.workspace->refreshMissingAssets();
  if (window.workspace->missingAssetIDs().size() != 2'000) {
    state.SkipWithError("the generated photos are not all offline");
    return;
  }
  timedOpening<RelinkSheet>(state, window);
}
BENCHMARK(RelinkSheetOpenWith2000Offline)->Unit(benchmark::kMillisecond);

// 96 frames of solid-colour clips at 640 × 360 written as H.264, the window's real renderer
// and exporter, with or without the export sheet showing the progress.
void timedExport(benchmark::State& state, bool withSheet) {
  Project project = bench::generatedProject(
      {.assets = 8, .clips = 8, .soundtrack = false, .overlays = false}, 96);
  project.sequence.setSize({640, 360});
  project.sequence.frameRate = StandardRates::fps24;
  for (std::size_t i = 0; i < project.clips.size(); ++i) {
    project.clips.modify(i, [](Clip& clip) { clip.durationFrames = 12; });
  }
  Window window(project);
  const fs::path folder = fixtures::freshTestFolder("export-sheet-bench");
  const fs::path out = folder / (withSheet ? "with sheet.mp4" : "without.mp4");
  ExportSettings settings;
  settings.includeAudio = false;
  std::unique_ptr<ExportSheet> sheet;
  if (withSheet) {
    sheet = std::make_unique<ExportSheet>(*window.workspace);
    sheet->show();
  }
  for (auto _ : state) {
    window.workspace->exportMovie(settings, out);
    while (window.workspace->exportSession().isBusy()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.PauseTiming();
    window.workspace->exportSession().reset();
    state.ResumeTiming();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void ExportWithoutSheet(benchmark::State& state) {
  timedExport(state, false);
}
BENCHMARK(ExportWithoutSheet)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void ExportWithProgressPage(benchmark::State& state) {
  timedExport(state, true);
}
BENCHMARK(ExportWithProgressPage)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
