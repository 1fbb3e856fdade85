/*
 * Walks through the tour in the open window and checks the rectangles that its overlay records for
 * each step, once at the size it finds and once at 1100 × 700, then tries the keys and the moves.
 * checkTourLayout starts the tour, waits for each step's layout and returns the targets, which
 * checkTour compares between the two sizes. The steps change through small functions that write
 * the editor's tour state, and key presses go through the router. The geometric rules are
 * predicates on plain rectangles, so they can be called without a window.
 */
#include "devmodes/selfcheck/onboarding/tour_checks.hpp"

#include <QMainWindow>
#include <cmath>

#include "app/panels/monitor_canvas_view.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/workspace_view.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;
using Entry = app::TourLayoutRecord::Entry;

namespace {

// The step's raw value is the index, so the names must stand in the enumeration's order, counted
// from 0.
constexpr std::string_view stepName(TourStep step) {
  constexpr std::string_view names[] = {"media", "timeline", "program", "inspector", "export"};
  return names[rawValue(step)];
}

// Edges compared as they are, so a half-point overhang is inside and more is not.
bool within(const QRectF& inner, const QRectF& outer) {
  return inner.left() >= outer.left() && inner.top() >= outer.top() &&
         inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

QRectF grown(const QRectF& rect, double by) {
  return rect.adjusted(-by, -by, by, by);
}

std::string rectText(const QRectF& rect) {
  return details::rect(rect);
}

QWidget* workspaceViewOf(QWidget* window) {
  const auto views = viewsOf<app::WorkspaceView>(window);
  return views.isEmpty() ? nullptr : views.front();
}

// Gives the view's rectangle in the container's coordinates, to compare it with a recorded target.
// mapTo requires the container to be an ancestor of the view.
QRectF frameIn(QWidget* view, QWidget* container) {
  return {QPointF(view->mapTo(container, QPoint(0, 0))), QSizeF(view->size())};
}

std::optional<TourStep> shownStep(RunState& run) {
  return workspaceOf(run).editor().tour();
}

// The recorded layout is cleared so that waitForTourLayout can't take one left by an earlier tour,
// perhaps at another window size, for the new one. Playback is stopped first, since checkTour
// later compares the playhead.
void startTour(app::Workspace& workspace) {
  workspace.playback().stop();
  app::WelcomeFlow::of(workspace).tourLayout().latest.reset();
  workspace.editor().setTour(TourStep::media);
}

void nextMove(app::Workspace& workspace) {
  const auto step = workspace.editor().tour();
  if (!step) return;
  if (const auto after = next(*step)) {
    workspace.editor().setTour(*after);
    return;
  }
  // There is no step after the last one, so moving on ends the tour and marks it as seen, just as
  // endMove does from any step.
  workspace.editor().setTour(std::nullopt);
  workspace.preferences().setHasSeenTour(true);
}

void backMove(app::Workspace& workspace) {
  const auto step = workspace.editor().tour();
  if (!step) return;
  // On the first step there is no previous one and the tour stays where it is; going back never
  // ends it.
  if (const auto before = previous(*step)) workspace.editor().setTour(*before);
}

void endMove(app::Workspace& workspace) {
  // Without a running tour this returns early, so a stray call doesn't mark the tour as seen.
  if (!workspace.editor().tour()) return;
  workspace.editor().setTour(std::nullopt);
  workspace.preferences().setHasSeenTour(true);
}

// The layout the overlay recorded for the step within 3 s, after a settling pause.
Task<std::expected<std::optional<Entry>, RunError>> waitForTourLayout(RunState& run,
                                                                      TourStep step) {
  QPointer<app::Workspace> workspace = run.workspace;
  // The record may still hold the step shown before, so a layout counts only if it belongs to the
  // awaited step. The workspace is checked on each look because it can go away between polls.
  const auto recorded = [workspace, step]() -> std::optional<Entry> {
    if (workspace.isNull()) return std::nullopt;
    const auto& latest = app::WelcomeFlow::of(*workspace).tourLayout().latest;
    if (latest && latest->step == step) return latest;
    return std::nullopt;
  };
  auto waiting = watchFor(
      run.waits, [&recorded] { return recorded().has_value(); }, Milliseconds{3000});
  if (auto waited = co_await std::move(waiting); !waited) co_return std::unexpected(waited.error());
  // The overlay may record the step again while it settles, so the result is read after the pause
  // and not kept from the poll. If nothing was recorded in time, the result is an empty optional
  // and not an error.
  co_await sleep(run.waits, Milliseconds{150});
  co_return recorded();
}

// Holds targets only for the steps that were laid out, and the container of the last of these;
// with none, the map and the rectangle stay empty.
struct LayoutRun {
  TourTargetMap targets;
  QRectF container;
};

// The label is taken by value because the coroutine outlives the expression that creates it; a
// reference to the string made from a literal would dangle after the first suspension.
Task<std::expected<LayoutRun, RunError>> checkTourLayout(RunState& run, std::string label) {
  SmokeChecks& checks = run.checks;
  LayoutRun result;
  startTour(workspaceOf(run));
  for (std::size_t index = 0; index < allTourSteps.size(); ++index) {
    const TourStep step = allTourSteps[index];
    const std::size_t number = index + 1;
    // startTour already shows the first step, so only the later ones need a move.
    if (index > 0) nextMove(workspaceOf(run));
    auto waiting = waitForTourLayout(run, step);
    auto laid = co_await std::move(waiting);
    if (!laid) co_return std::unexpected(laid.error());
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    // A step without a layout costs one failed check and the walk goes on; the comparisons after
    // the loop test for its target before using it.
    if (!*laid) {
      checks.check(formatted("{}: step {} lays out", label, number), false);
      continue;
    }
    const Entry& entry = **laid;
    result.container = entry.container;
    result.targets[step] = entry.target;
    checks.check(formatted("{}: step {} ({}) has a real target inside the window", label, number,
                           stepName(step)),
                 hasRealTarget(entry), [&entry] {
                   return "target " + rectText(entry.target) + " in " + rectText(entry.container);
                 });
    checks.check(formatted("{}: step {}'s callout stays inside the window", label, number),
                 calloutInside(entry), [&entry] {
                   return "callout " + rectText(entry.callout) + " in " + rectText(entry.container);
                 });
    checks.check(formatted("{}: step {}'s spotlight surrounds its target", label, number),
                 spotlightSurroundsTarget(entry));
  }

  QWidget* window = &windowOf(run);
  QWidget* container = workspaceViewOf(window);
  const auto canvases = viewsOf<app::TimelineCanvasView>(window);
  const auto timeline = result.targets.find(TourStep::timeline);
  if (container != nullptr && !canvases.isEmpty() && timeline != result.targets.end()) {
    const QRectF canvas = frameIn(canvases.front(), container);
    checks.check(label + ": the timeline step points at the real timeline",
                 pointsAtView(timeline->second, canvas),
                 [&] { return rectText(timeline->second) + " vs canvas " + rectText(canvas); });
  }
  const auto monitors = viewsOf<app::MonitorCanvasView>(window);
  const auto program = result.targets.find(TourStep::program);
  if (container != nullptr && !monitors.isEmpty() && program != result.targets.end()) {
    const QRectF monitor = frameIn(monitors.front(), container);
    checks.check(label + ": the program step points at the real monitor",
                 pointsAtView(program->second, monitor),
                 [&] { return rectText(program->second) + " vs monitor " + rectText(monitor); });
  }
  const auto& t = result.targets;
  if (t.contains(TourStep::media) && t.contains(TourStep::program) &&
      t.contains(TourStep::inspector) && t.contains(TourStep::export_)) {
    const QRectF media = t.at(TourStep::media), programTarget = t.at(TourStep::program),
                 inspector = t.at(TourStep::inspector), exportButton = t.at(TourStep::export_);
    checks.check(label +
                     ": media, program and inspector sit left to right; Export is a button at "
                     "the top right",
                 panelsInOrder(media, programTarget, inspector, exportButton), [&] {
                   return rectText(media) + " " + rectText(programTarget) + " " +
                          rectText(inspector) + " " + rectText(exportButton);
                 });
  }
  // Ends the tour so that the next walk starts from a closed overlay; this also marks the tour as
  // seen in the preferences.
  endMove(workspaceOf(run));
  co_return result;
}

// The window sized so that its workspace gets `size`.
void setContentSize(QWidget& window, const QSizeF& size) {
  if (auto* document = qobject_cast<app::MainWindow*>(&window)) {
    document->setContentSize(size.toSize());
    return;
  }
  QWidget* view = workspaceViewOf(&window);
  // Adds whatever the window has around the workspace view: a 1440 × 930 window with a 1440 × 900
  // view becomes 1100 × 730 when 1100 × 700 is asked for.
  window.resize(size.toSize() + (view != nullptr ? window.size() - view->size() : QSize()));
}

}  // namespace

// A side of exactly 20 is too small. The container is grown by half a point, so in one 1100 wide a
// target may end at 1100.5 but not at 1101.
bool hasRealTarget(const Entry& entry) {
  return entry.target.width() > 20 && entry.target.height() > 20 &&
         within(entry.target, grown(entry.container, 0.5));
}

bool calloutInside(const Entry& entry) {
  return within(entry.callout, grown(entry.container, 0.5)) && entry.callout.width() > 200 &&
         entry.callout.height() > 80;
}

// Only the part of the target within the container must be covered: for a target from -10 to 200
// in a container starting at 0, the spotlight has to span 0 to 200. A target wholly outside passes
// here and is left to hasRealTarget.
bool spotlightSurroundsTarget(const Entry& entry) {
  const QRectF visible = entry.target.intersected(entry.container);
  return visible.isEmpty() || within(visible, entry.spotlight);
}

// The target must contain the view, not the reverse, so it may be a larger panel around it. For a
// view from 0 to 500, a target from 1 to 499 passes and one from 2 to 498 doesn't.
bool pointsAtView(const QRectF& target, const QRectF& view) {
  return within(view, grown(target, 1));
}

// Panels may touch but not overlap. The button must be small, start above the media panel and end
// right of the inspector's centre: with an inspector from 800 to 1100, its right edge must lie
// beyond 950.
bool panelsInOrder(const QRectF& media, const QRectF& program, const QRectF& inspector,
                   const QRectF& exportButton) {
  return media.right() <= program.left() && program.right() <= inspector.left() &&
         exportButton.width() < 160 && exportButton.height() < 40 &&
         exportButton.top() < media.top() && exportButton.right() > inspector.center().x();
}

// The widths must match exactly, while the height must fall short by more than 0 and less than 40,
// the room for the title bar: a window 930 high takes a container between 890 and 930, both
// excluded.
bool coversWorkspace(const QRectF& container, const QSizeF& window) {
  return container.width() == window.width() && container.height() > window.height() - 40 &&
         window.height() > container.height();
}

bool atMinimumSize(const QRectF& container) {
  return container.width() == 1100 && container.height() == 700;
}

bool targetsFollowResize(const TourTargetMap& before, const TourTargetMap& after) {
  const auto moved = [&](TourStep step) {
    const auto a = before.find(step);
    const auto b = after.find(step);
    // A step missing from both runs hasn't moved; one missing from a single run counts as moved.
    if (a == before.end() || b == after.end()) return (a == before.end()) != (b == after.end());
    return a->second != b->second;
  };
  return moved(TourStep::timeline) && moved(TourStep::export_);
}

std::string sizeText(const QSizeF& size) {
  return formatted("({}, {})", realText(size.width()), realText(size.height()));
}

StageTask checkTour(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Tour");
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  QWidget& window = windowOf(run);
  if (workspaceViewOf(&window) == nullptr) {
    checks.check("the window has content", false);
    co_return StageResult{};
  }
  // Kept as a value, since the view is resized below, and used to bring the window back to its
  // size before the key checks.
  const QSizeF startSize = workspaceViewOf(&window)->size();

  auto first = checkTourLayout(run, "1440 \u00d7 900");
  auto large = co_await std::move(first);
  if (!large) co_return std::unexpected(large.error());
  const QSizeF bounds = windowOf(run).size();
  checks.check("the tour covers the whole workspace below the title bar",
               coversWorkspace(large->container, bounds),
               [&] { return rectText(large->container) + " in " + sizeText(bounds); });

  setContentSize(windowOf(run), {1100, 700});
  QPointer<QWidget> watched = run.window;
  // The width is a whole number, so a difference below 1 means exactly 1100. Running out of time
  // isn't an error here: the walk goes on, and the minimum-size check then reports the size it
  // found.
  auto resizing = watchFor(
      run.waits,
      [watched] {
        QWidget* view = watched.isNull() ? nullptr : workspaceViewOf(watched.data());
        return view != nullptr && std::abs(view->width() - 1100) < 1;
      },
      Milliseconds{3000});
  if (auto resized = co_await std::move(resizing); !resized)
    co_return std::unexpected(resized.error());
  co_await sleep(run.waits, Milliseconds{300});
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  auto second = checkTourLayout(run, "1100 \u00d7 700");
  auto small = co_await std::move(second);
  if (!small) co_return std::unexpected(small.error());
  checks.check("the window is at the minimum workspace size (1100 \u00d7 700)",
               atMinimumSize(small->container), [&] { return rectText(small->container); });
  checks.check("the targets follow the resize",
               targetsFollowResize(large->targets, small->targets));

  setContentSize(windowOf(run), startSize);
  co_await sleep(run.waits, Milliseconds{300});
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  app::Workspace& workspace = workspaceOf(run);
  startTour(workspace);
  const std::int64_t playhead = workspace.editor().playheadFrame();
  // Each check builds on the one before: Right goes from media to timeline, Return on to program,
  // and Left back to timeline.
  routeKeyPress(&windowOf(run), Qt::Key_Right);
  checks.check("\u2192 moves to the next tip", shownStep(run) == TourStep::timeline);
  routeKeyPress(&windowOf(run), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  checks.check("Return moves on too", shownStep(run) == TourStep::program);
  routeKeyPress(&windowOf(run), Qt::Key_Left);
  checks.check("\u2190 goes back", shownStep(run) == TourStep::timeline);
  checks.check("\u2026and the arrow keys don't move the playhead while the tour is up",
               workspace.editor().playheadFrame() == playhead);
  // The first call goes from timeline to media and the second finds no previous step. Back, Skip
  // and Done are tried through this file's move functions, not by clicking buttons.
  backMove(workspace);
  backMove(workspace);
  checks.check("Back stops at the first tip", shownStep(run) == TourStep::media);
  endMove(workspace);
  checks.check("Skip ends the tour", !shownStep(run).has_value());
  startTour(workspace);
  // The tour starts on the first of five steps, so four moves reach the last and the fifth ends
  // it.
  for (int i = 0; i < 5; ++i) nextMove(workspace);
  checks.check("Done on the last tip ends it", !shownStep(run).has_value());
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
