// What the inspector's edits of every clip cost the GUI thread on a 2,000-clip project with
// every clip selected: rotation, an exposure change, random motion, 24 → 30 fps keeping
// durations and a fit to a duration, each timed as one edit with its undo step, the derived
// state brought up to date and the project handed to the playback engine. Budget: 16 ms each,
// one frame at 60 Hz (the "budget_ms" and "within" counters). A run of 150 exposure edits
// reports how much resident memory it added per edit ("kib_per_edit"): clips an edit leaves
// alone stay shared with the undo steps, so only what changed costs memory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>

#include "app/platform/audio_output.hpp"
#include "app/workspace/workspace.hpp"
#include "bench/qt_bench_application.hpp"
#include "bench/quiet_workspace_options.hpp"
#include "core/model/project_generator.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

constexpr double budgetMs = 16.0;

Project slideshow() {
  std::mt19937_64 rng(2'000);
  Project project = generateProject(rng, {.assets = 2'000, .clips = 2'000});
  project.sequence.frameRate = StandardRates::fps24;
  project.sequence.defaultClipFrames = 72;
  return project;
}

struct Window {
  Window() : document(slideshow()) {
    WorkspaceOptions options = bench::quietWorkspaceOptions();
    workspace = std::make_unique<Workspace>(document, preferences, thumbnails, renderer, options);
    workspace->setUndoStack(&stack);
    workspace->setTimelineViewportWidth(1400);
    workspace->selectAll();
    settle();
  }
  static void settle() { QCoreApplication::processEvents(); }

  // One application object for the whole run, the widgets' kind, whichever benchmark runs first.
  static bool ensureApplication() {
    bench::qtApplication();
    return true;
  }

  bool application = ensureApplication();
  Preferences preferences{std::filesystem::path{}};
  ThumbnailStore thumbnails{
      1 << 20, [](const MediaAsset&, std::int64_t) { return std::optional<QImage>{}; }};
  std::shared_ptr<FrameRenderer> renderer = std::make_shared<FrameRenderer>(
      std::make_shared<ImageLoader>(std::make_shared<ImageCache>(64 << 20)));
  QuorvaleDocument document;
  QUndoStack stack;
  std::unique_ptr<Workspace> workspace;
};

// Times `edit` (given the round) and then undoes it untimed, so every round starts alike.
template <class Edit>
void timedEdit(benchmark::State& state, Edit edit) {
  Window window;
  std::int64_t round = 0;
  double worstMs = 0;
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    edit(*window.workspace, ++round);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worstMs = std::max(worstMs, ms);
    totalMs += ms;
    state.PauseTiming();
    Window::settle();
    if (window.stack.canUndo()) window.stack.undo();
    Window::settle();
    state.ResumeTiming();
  }
  state.counters["budget_ms"] = budgetMs;
  state.counters["worst_ms"] = worstMs;
  const double meanMs = round > 0 ? totalMs / static_cast<double>(round) : 0.0;
  state.counters["within"] = meanMs <= budgetMs ? 1 : 0;
}

void InspectorRotate(benchmark::State& state) {
  timedEdit(state, [](Workspace& w, std::int64_t) { w.rotateSelectedClips(90); });
}
BENCHMARK(InspectorRotate)->Unit(benchmark::kMillisecond);

void InspectorChangeExposure(benchmark::State& state) {
  timedEdit(state, [](Workspace& w, std::int64_t round) {
    w.applyToSelectedClips(QStringLiteral("Change Exposure"), [round](Clip& clip) {
      clip.adjust.exposure = static_cast<double>(round % 3 + 1) * 0.1;
    });
  });
}
BENCHMARK(InspectorChangeExposure)->Unit(benchmark::kMillisecond);

void InspectorRandomMotion(benchmark::State& state) {
  timedEdit(state, [](Workspace& w, std::int64_t round) {
    w.applyMotionStyle(MotionStyle::random, static_cast<std::uint64_t>(round));
  });
}
BENCHMARK(InspectorRandomMotion)->Unit(benchmark::kMillisecond);

void InspectorFrameRateKeepingDurations(benchmark::State& state) {
  timedEdit(state, [](Workspace& w, std::int64_t) {
    w.changeFrameRate(StandardRates::fps30, RetimeMode::durations);
  });
}
BENCHMARK(InspectorFrameRateKeepingDurations)->Unit(benchmark::kMillisecond);

void InspectorFitToDuration(benchmark::State& state) {
  timedEdit(state, [](Workspace& w, std::int64_t round) { w.fitToDuration(9'000 + round % 7); });
}
BENCHMARK(InspectorFitToDuration)->Unit(benchmark::kMillisecond);

double residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// One iteration is the whole run of 150 edits, as the self-check makes them.
void InspectorExposureRunMemory(benchmark::State& state) {
  double perEdit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Window window;
    const double before = residentKiB();
    state.ResumeTiming();
    for (int k = 0; k < 150; ++k) {
      window.workspace->applyToSelectedClips(QStringLiteral("Change Exposure"), [k](Clip& clip) {
        clip.adjust.exposure = static_cast<double>(k % 3 + 1) * 0.1;
      });
      Window::settle();
    }
    state.PauseTiming();
    perEdit = (residentKiB() - before) / 150.0;
    state.ResumeTiming();
  }
  state.counters["kib_per_edit"] = perEdit;
}
BENCHMARK(InspectorExposureRunMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
