// What the menu bar costs the GUI thread on a generated 2,000-clip project: refreshing every
// entry after a selection change (budget: 0.01 × the reference), and "Reset Clip Settings"
// and "Flip Horizontal" on all clips from the trigger to the undo step and the refreshed
// menus (budget: 0.25 × the reference, one 60 Hz frame). The budgets are reported as the
// "budget_ratio" counter; scripts/run-bench gives each result as a ratio.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "app/shell/app_commands.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

struct Window : bench::HeadlessWorkspace {
  Window() : HeadlessWorkspace(bench::generatedProject()) {
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addSeparator();
    file->addSeparator();
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    commands = std::make_unique<AppCommands>(window, preferences);
    commands->install(*window.menuBar(), *file, *edit);
    commands->setWorkspace(workspace.get());
    QCoreApplication::processEvents();
  }

  QAction* clipItem(const QString& title) const {
    for (QAction* menu : window.menuBar()->actions()) {
      if (menu->text() != QStringLiteral("Clip")) continue;
      for (QAction* a : menu->menu()->actions()) {
        if (a->text() == title) return a;
      }
    }
    return nullptr;
  }

  QMainWindow window;
  std::unique_ptr<AppCommands> commands;
};

// One selection change (it refreshes the bar through the editor's signals) and one explicit
// refresh, as a menu opening after it does.
void MenuRefreshAfterSelection(benchmark::State& state) {
  Window w;
  const auto ids = w.workspace->clipIDs();
  std::size_t round = 0;
  for (auto _ : state) {
    w.workspace->editor().setSelection({ids[round++ % ids.size()]});
    w.commands->refresh();
  }
  state.counters["budget_ratio"] = 0.01;
}
BENCHMARK(MenuRefreshAfterSelection)->Unit(benchmark::kMicrosecond);

void timedTrigger(benchmark::State& state, const QString& title) {
  Window w;
  w.workspace->selectAll();
  QAction* action = w.clipItem(title);
  if (!action) {
    state.SkipWithError("no such item");
    return;
  }
  for (auto _ : state) {
    action->trigger();
    state.PauseTiming();
    QCoreApplication::processEvents();
    if (w.stack.canUndo()) w.stack.undo();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["budget_ratio"] = 0.25;
}

void MenuResetClipSettings(benchmark::State& state) {
  timedTrigger(state, QStringLiteral("Reset Clip Settings"));
}
BENCHMARK(MenuResetClipSettings)->Unit(benchmark::kMillisecond);

void MenuFlipHorizontal(benchmark::State& state) {
  timedTrigger(state, QStringLiteral("Flip Horizontal"));
}
BENCHMARK(MenuFlipHorizontal)->Unit(benchmark::kMillisecond);

}  // namespace
