#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QUndoStack>
#include <chrono>
#include <ctime>
#include <random>

#include "app/document/autosaver.hpp"
#include "app/document/quorvale_document.hpp"
#include "bench/qt_bench_application.hpp"
#include "core/model/project_generator.hpp"

namespace {

using quorvale::Clip;
using quorvale::Project;
using quorvale::app::QuorvaleDocument;

const Project& tenThousandClips() {
  static const Project project = [] {
    std::mt19937_64 rng(10'000);
    return quorvale::generateProject(rng, {.assets = 10'000, .clips = 10'000});
  }();
  return project;
}

void trim(Project& project, std::size_t index) {
  project.clips.modify(index, [](Clip& clip) { clip.durationFrames = clip.durationFrames + 1; });
}

// One edit as the workspace makes it: copy, change one clip, compare, store with its step.
void DocumentEdit(benchmark::State& state) {
  QUndoStack stack;
  stack.setUndoLimit(100);
  QuorvaleDocument document(tenThousandClips());
  document.setUndoStack(&stack);
  std::size_t index = 0;
  for (auto _ : state) {
    document.edit("Trim Clip", [&](Project& p) { trim(p, index); });
    index = (index + 7919) % 10'000;
  }
}
BENCHMARK(DocumentEdit)->Unit(benchmark::kMicrosecond);

// Undo and redo of one step each, alternating.
void DocumentUndo(benchmark::State& state) {
  QUndoStack stack;
  QuorvaleDocument document(tenThousandClips());
  document.setUndoStack(&stack);
  document.edit("Trim Clip", [&](Project& p) { trim(p, 42); });
  for (auto _ : state) {
    document.undo();
    state.PauseTiming();
    document.redo();
    state.ResumeTiming();
  }
}
BENCHMARK(DocumentUndo)->Unit(benchmark::kMicrosecond);

void DocumentRedo(benchmark::State& state) {
  QUndoStack stack;
  QuorvaleDocument document(tenThousandClips());
  document.setUndoStack(&stack);
  document.edit("Trim Clip", [&](Project& p) { trim(p, 42); });
  for (auto _ : state) {
    state.PauseTiming();
    document.undo();
    state.ResumeTiming();
    document.redo();
  }
}
BENCHMARK(DocumentRedo)->Unit(benchmark::kMicrosecond);

// What a save costs the GUI thread: the copy of the save state, nothing more.
void DocumentSaveCopy(benchmark::State& state) {
  QuorvaleDocument document(tenThousandClips());
  for (auto _ : state) benchmark::DoNotOptimize(document.takeSaveState().saveCount);
}
BENCHMARK(DocumentSaveCopy)->Unit(benchmark::kMicrosecond);

// The rest of a save, on the worker: relative paths, pruned grants, encoding.
void DocumentSaveWorker(benchmark::State& state) {
  QuorvaleDocument document(tenThousandClips());
  document.setFileURL("/tmp/bench/Film.quorvale");
  for (auto _ : state) {
    const Project prepared = QuorvaleDocument::preparedForSaving(document.takeSaveState());
    benchmark::DoNotOptimize(quorvale::ProjectCodec::encode(prepared));
  }
}
BENCHMARK(DocumentSaveWorker)->Unit(benchmark::kMillisecond);

const Project& twentyThousandClips() {
  static const Project project = [] {
    std::mt19937_64 rng(20'000);
    return quorvale::generateProject(rng, {.assets = 20'000, .clips = 20'000});
  }();
  return project;
}

// The floor for an autosave's cost to the GUI thread: one copy of the project value.
void ProjectCopy20000(benchmark::State& state) {
  const Project& project = twentyThousandClips();
  for (auto _ : state) {
    Project copy = project;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(ProjectCopy20000)->Unit(benchmark::kMicrosecond);

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What one autosave costs the GUI thread, from its timer to the written copy's news: the GUI
// thread's own processor time only, the edit before it and the worker's encoding and writing
// left out. Compare with ProjectCopy20000.
void AutosaveGuiThread20000(benchmark::State& state) {
  quorvale::bench::qtApplication();
  QTemporaryDir folder;
  QUndoStack stack;
  QuorvaleDocument document(twentyThousandClips());
  document.setUndoStack(&stack);
  using namespace std::chrono_literals;
  quorvale::app::Autosaver autosaver(document, stack, folder.path().toStdString(), {0ms, 0ms});
  int written = 0;
  QObject::connect(&autosaver, &quorvale::app::Autosaver::copyWritten, [&] { ++written; });
  std::size_t index = 0;
  for (auto _ : state) {
    document.edit("Trim Clip", [&](Project& p) { trim(p, index); });
    index = (index + 7919) % 20'000;
    const int before = written;
    double spent = 0;
    while (written == before) {
      const double start = threadSeconds();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      spent += threadSeconds() - start;
    }
    state.SetIterationTime(spent);
  }
}
BENCHMARK(AutosaveGuiThread20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
