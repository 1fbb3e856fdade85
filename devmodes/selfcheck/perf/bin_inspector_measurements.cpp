// The second half of a pass, up to the playback: the bin scrolled in grid and in list mode,
// and an inspector edit of every clip with its undo.

#include <fmt/format.h>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QUndoStack>

#include "devmodes/selfcheck/perf/bin_scroll_view.hpp"
#include "devmodes/selfcheck/perf/perf_tools.hpp"
#include "devmodes/selfcheck/perf/performance_pass.hpp"

namespace quorvale::devmodes::perf {

using selfcheck::Task;

namespace {

// Together the steps cover at most 40 × 150 = 6000 units of the bar; content beyond that is never
// reached, and shorter content holds the position at its end.
constexpr double scrollStep = 150;
constexpr int scrollSteps = 40;

std::string_view modeWord(app::BinViewMode mode) {
  return mode == app::BinViewMode::grid ? "grid" : "list";
}

}  // namespace

Task<StepResult> timeBinScrolling(Pass& pass) {
  for (const app::BinViewMode mode : {app::BinViewMode::grid, app::BinViewMode::list}) {
    pass.space().preferences().setBinViewMode(mode);
    // The first update lays out the bin in its new mode, the wait lets queued work run, and the
    // second update paints what that work left pending, so the first timed step doesn't pay for
    // the switch.
    updateWindow(pass.view());
    co_await selfcheck::settle(pass.waits);
    if (auto gone = pass.lost()) co_return std::unexpected(*gone);
    updateWindow(pass.view());

    const std::string sentence = pass.sentence(fmt::format(
        "clips: the bin scrolls at display rate in {} mode (median step < 16 ms)", modeWord(mode)));
    // Looked up again for each mode, after the switch has settled. A missing view fails this
    // mode's check only, and the loop goes on to the other mode.
    QAbstractScrollArea* bin = binScrollView(pass.content, pass.space().preferences().binWidth());
    if (bin == nullptr) {
      pass.checks.checkText(sentence, false, "bin scroll view not found");
      continue;
    }
    QScrollBar* bar = bin->verticalScrollBar();
    const double range = scrollRange(*bar);
    Durations steps;
    double y = 0;
    for (int i = 0; i < scrollSteps; ++i) {
      const double start = now();
      // With a range of 400 the position runs 150, 300, 400 and then stays at 400, so the
      // remaining steps time an update without movement.
      y = std::min(y + scrollStep, range);
      bar->setValue(bar->minimum() + static_cast<int>(y));
      updateWindow(pass.view());
      steps.push_back(now() - start);
    }
    const std::string timing = timingText(steps);
    pass.checks.info(fmt::format("bin {} scroll (150 pt steps over {:.0f} pt of content): {}",
                                 modeWord(mode), range, timing));
    // Steps that scroll nowhere are timed all the same, but show nothing about scrolling.
    pass.checks.check(sentence, range > 0 && median(steps) < 0.016,
                      [&] { return range > 0 ? timing : timing + "; nothing to scroll"; });
  }
  co_return StepResult{};
}

void timeInspectorEdit(Pass& pass) {
  app::Workspace& workspace = pass.space();
  // The bin scrolling leaves the list mode set, so grid is put back before the edits are timed.
  workspace.preferences().setBinViewMode(app::BinViewMode::grid);
  workspace.editor().setActivePanel(app::WorkspacePanel::timeline);
  // The edits below act on the selection, so all clips must be selected first. The update after
  // the tab change keeps its layout and painting out of the first edit's time.
  workspace.selectAll();
  workspace.showInspectorTab(InspectorTab::clip);
  updateWindow(pass.view());

  Durations edits;
  Durations totals;
  for (int k = 0; k < 10; ++k) {
    const double t0 = now();
    const double t1 = now();
    // The values run 0, 0.1, 0.2, 0 and so on, so no edit repeats the value of the one before it.
    const double exposure = (k % 3) * 0.1;
    workspace.applyToSelectedClips(QStringLiteral("Change Exposure"),
                                   [exposure](Clip& clip) { clip.adjust.exposure = exposure; });
    const double t2 = now();
    updateWindow(pass.view());
    const double t3 = now();
    edits.push_back(t2 - t1);
    totals.push_back(t3 - t0);
  }
  pass.checks.info(fmt::format(
      "inspector edit with all {} clips selected: the edit itself {}; edit + window update {}",
      pass.size, timingText(edits), timingText(totals)));
  pass.checks.check(
      pass.sentence("clips: an edit to every clip and the window update take under 250 ms"),
      median(totals) < 0.25, [&] { return timingText(totals); });

  // Goes by the name of the top step rather than by a count of ten, and stops at the first step
  // with another name, so what was done before the edits stays done. The stack is fetched again in
  // each round, and a null one ends the loop.
  while (QUndoStack* undo = workspace.undoStack()) {
    if (!undo->canUndo() || undo->undoText() != QStringLiteral("Change Exposure")) break;
    undo->undo();
  }
  // With no clips this stays true, so for an empty project it is the clip count that fails the
  // check.
  bool allZero = true;
  for (const Clip& clip : workspace.project().clips)
    allZero = allZero && clip.adjust.exposure == 0.0;
  pass.checks.check(
      pass.sentence(fmt::format("clips: undoing the edits leaves the {}-clip project", pass.size)),
      workspace.index().clipCount() == pass.size && allZero);
}

}  // namespace quorvale::devmodes::perf
