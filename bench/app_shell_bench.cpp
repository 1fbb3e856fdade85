// What the window's frame costs on a generated 2,000-clip project: the status bar brought up to
// date and repainted after a selection change (budget: 0.03 × the reference; the size estimate
// is kept per project revision, so a selection never recomputes it), one divider drag step
// with its preference write and the panels laid out again (budget: 0.25 × the reference), and
// a project file opened to its first painted window (budget: 15 × the reference). The budgets
// are reported as the "budget_ratio" counter; scripts/run-bench gives each result as a ratio.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/kit/split_handle.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/panels_layout.hpp"
#include "app/shell/status_bar.hpp"
#include "app/workspace/workspace.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"
#include "bench/qt_bench_application.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/system/environment_override.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

struct Window : bench::HeadlessWorkspace {
  Window() : HeadlessWorkspace(bench::generatedProject()) { QCoreApplication::processEvents(); }
};

void StatusBarAfterSelection(benchmark::State& state) {
  Window w;
  StatusBar bar(*w.workspace);
  bar.resize(1440, bar.sizeHint().height());
  bar.show();
  QCoreApplication::processEvents();
  const auto ids = w.workspace->clipIDs();
  std::size_t round = 0;
  for (auto _ : state) {
    const std::size_t first = round++ % ids.size();
    w.workspace->editor().setSelection({ids[first], ids[(first + 1) % ids.size()]});
    QCoreApplication::processEvents();
    bar.repaint();
  }
  state.counters["budget_ratio"] = 0.03;
}
BENCHMARK(StatusBarAfterSelection)->Unit(benchmark::kMicrosecond);

// Back and forth by a few points, as a slow drag's steps come; each step stores the bin's width
// and writes the preferences file.
void DividerDragStep(benchmark::State& state) {
  bench::qtApplication();
  QTemporaryDir folder;
  Preferences preferences(std::filesystem::path(folder.path().toStdString()) / "preferences.json");
  PanelsLayout panels(preferences, new QWidget, new QWidget, new QWidget, new QWidget);
  panels.resize(1440, 800);
  panels.show();
  QCoreApplication::processEvents();
  int step = 0;
  for (auto _ : state) {
    panels.binHandle()->onDrag((step++ % 20) * 3.0);
    preferences.flush();
    panels.repaint();
  }
  panels.binHandle()->onEnd();
  state.counters["budget_ratio"] = 0.25;
}
BENCHMARK(DividerDragStep)->Unit(benchmark::kMicrosecond);

// From the file on disk to the window with its workspace and panels painted once; the window
// closes outside the timing.
void ProjectFileToFirstPaint(benchmark::State& state) {
  bench::qtApplication();
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  // The windows' caches and keys stay out of the user's folders.
  const fixtures::EnvironmentOverride config("XDG_CONFIG_HOME", (root / "config").c_str());
  const fixtures::EnvironmentOverride data("XDG_DATA_HOME", (root / "data").c_str());
  const fixtures::EnvironmentOverride cache("XDG_CACHE_HOME", (root / "cache").c_str());
  auto preferences = std::make_unique<Preferences>(std::filesystem::path{});
  preferences->setHasCompletedOnboarding(true);
  Preferences::replaceShared(std::move(preferences));
  if (!ProjectCodec::write(bench::generatedProject(), root / "Slideshow.quorvale")) {
    state.SkipWithError("the project could not be written");
    return;
  }
  {
    DocumentController controller{RecentProjects(std::filesystem::path{})};
    for (auto _ : state) {
      MainWindow* window = controller.openFile(root / "Slideshow.quorvale");
      auto* content = window ? static_cast<DocumentWindowRoot*>(window->centralWidget()) : nullptr;
      if (!content) {
        state.SkipWithError("the project did not open");
        break;
      }
      while (content->workspace() == nullptr) QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      window->repaint();
      state.PauseTiming();
      delete window;
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
  Preferences::replaceShared(nullptr);
  state.counters["budget_ratio"] = 15;
}
BENCHMARK(ProjectFileToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
