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
#include <algorithm>
#include <chrono>
#include <fstream>

#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

constexpr double budgetMs = 16.0;

Project slideshow() {
  Project project = bench::generatedProject();
  project.sequence.frameRate = StandardRates::fps24;
  project.sequence.defaultClipFrames = 72;
  return project;
}

struct Window : bench::HeadlessWorkspace {
  Window() : HeadlessWorkspace(slideshow()) {
    workspace->setTimelineViewportWidth(1400);
    workspace->selectAll();
    settle();
  }
  static void settle() { QCoreApplication::processEvents(); }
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
