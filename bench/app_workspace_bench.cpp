// What the workspace's edits cost the GUI thread on a 2,000-clip timelapse: the edit path, the
// undo step, the derived state brought up to date and the project handed to the playback
// engine. Budgets: a trim step, a move and a caption keystroke under 2 ms; Set Duration of
// every clip, Apply to All Cuts and their undo under 16 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QUndoStack>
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

Project timelapse() {
  std::mt19937_64 rng(2'000);
  Project project = generateProject(rng, {.assets = 2'000, .clips = 2'000});
  for (std::size_t i = 0; i < project.clips.size(); ++i)
    project.clips.modify(i, [](Clip& clip) {
      clip.durationFrames = 1;
      clip.transitionOut.reset();
    });
  return project;
}

struct Window {
  Window() : document(timelapse()) {
    WorkspaceOptions options = bench::quietWorkspaceOptions();
    workspace = std::make_unique<Workspace>(document, preferences, thumbnails, renderer, options);
    stack.setUndoLimit(50);
    workspace->setUndoStack(&stack);
    workspace->setTimelineViewportWidth(1400);
    workspace->selectAll();  // the selection is pruned on every change of the clips
    settle();
  }
  // Lets queued work (renders, purges) reach the workspace, outside the timing.
  static void settle() { QCoreApplication::processEvents(); }

  std::vector<Uuid> ids() const { return workspace->clipIDs(); }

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
