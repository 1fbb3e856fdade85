// What the workspace's edits cost the GUI thread on a 2,000-clip timelapse: the edit path, the
// undo step, the derived state brought up to date and the project handed to the playback
// engine. Budgets: a trim step, a move and a caption keystroke under 2 ms; Set Duration of
// every clip, Apply to All Cuts and their undo under 16 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

struct Window : bench::HeadlessWorkspace {
  Window() : HeadlessWorkspace(bench::asTimelapse(bench::generatedProject())) {
    stack.setUndoLimit(50);
    workspace->setTimelineViewportWidth(1400);
    workspace->selectAll();  // the selection is pruned on every change of the clips
    settle();
  }
  // Lets queued work (renders, purges) reach the workspace, outside the timing.
  static void settle() { QCoreApplication::processEvents(); }

  std::vector<Uuid> ids() const { return workspace->clipIDs(); }
};

void WorkspaceTrimStep(benchmark::State& state) {
  Window window;
  const Uuid clip = window.ids()[1'000];
  window.workspace->beginTrim();
  std::int64_t length = 1;
  for (auto _ : state) {
    length = length % 40 + 1;
    window.workspace->trimClip(clip, length + 1);
    state.PauseTiming();
    Window::settle();
    state.ResumeTiming();
  }
  window.workspace->cancelTrim();
}
BENCHMARK(WorkspaceTrimStep)->Unit(benchmark::kMicrosecond);

void WorkspaceMove(benchmark::State& state) {
  Window window;
  const Uuid clip = window.ids()[10];
  std::int64_t slot = 0;
  for (auto _ : state) {
    slot = (slot + 997) % 2'001;
    window.workspace->moveClips({clip}, slot);
    state.PauseTiming();
    Window::settle();
    state.ResumeTiming();
  }
}
BENCHMARK(WorkspaceMove)->Unit(benchmark::kMicrosecond);

void WorkspaceCaptionKeystroke(benchmark::State& state) {
  Window window;
  const IDSet clip{window.ids()[500]};
  std::string text;
  for (auto _ : state) {
    text.push_back(static_cast<char>('a' + text.size() % 26));
    if (text.size() > 200) text.clear();
    window.workspace->applyCoalesced(QString::fromLatin1(TypedEdits::captionText.key),
                                     QString::fromLatin1(TypedEdits::captionText.name),
                                     Workspace::typingDelay, clip, [&](Clip& c) {
                                       if (!c.caption) c.caption = Caption{};
                                       c.caption->text = text;
                                     });
    state.PauseTiming();
    Window::settle();
    state.ResumeTiming();
  }
}
BENCHMARK(WorkspaceCaptionKeystroke)->Unit(benchmark::kMicrosecond);

// `edit` changes every clip; `undo` measures its undo instead (the edit then runs untimed).
template <bool undo, class Edit>
void everyClip(benchmark::State& state, Edit edit) {
  Window window;
  std::int64_t round = 0;
  for (auto _ : state) {
    ++round;
    if (undo) {
      state.PauseTiming();
      edit(window, round);
      Window::settle();
      state.ResumeTiming();
      window.document.undo();
    } else {
      edit(window, round);
      state.PauseTiming();
      Window::settle();
      window.document.undo();
      state.ResumeTiming();
    }
    state.PauseTiming();
    Window::settle();
    state.ResumeTiming();
  }
}

void setDurationOfAll(Window& window, std::int64_t round) {
  const std::vector<Uuid> ids = window.ids();
  window.workspace->setDuration(2 + round % 5, IDSet(ids.begin(), ids.end()));
}

void applyToAllCuts(Window& window, std::int64_t) {
  window.workspace->applyDefaultTransitionToAllCuts();
}

void WorkspaceSetDurationOfAll(benchmark::State& state) {
  everyClip<false>(state, setDurationOfAll);
}
BENCHMARK(WorkspaceSetDurationOfAll)->Unit(benchmark::kMillisecond);

void WorkspaceSetDurationOfAllUndo(benchmark::State& state) {
  everyClip<true>(state, setDurationOfAll);
}
BENCHMARK(WorkspaceSetDurationOfAllUndo)->Unit(benchmark::kMillisecond);

void WorkspaceApplyToAllCuts(benchmark::State& state) {
  everyClip<false>(state, applyToAllCuts);
}
BENCHMARK(WorkspaceApplyToAllCuts)->Unit(benchmark::kMillisecond);

void WorkspaceApplyToAllCutsUndo(benchmark::State& state) {
  everyClip<true>(state, applyToAllCuts);
}
BENCHMARK(WorkspaceApplyToAllCutsUndo)->Unit(benchmark::kMillisecond);

}  // namespace
