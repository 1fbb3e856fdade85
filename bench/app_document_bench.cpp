#include <benchmark/benchmark.h>

#include <QUndoStack>
#include <random>

#include "app/workspace/quorvale_document.hpp"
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

}  // namespace
