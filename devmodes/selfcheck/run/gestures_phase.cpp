// The timeline driven with the mouse: a drag that reorders, a drag of a right edge that trims
// as one step, a click in the ruler, click and Shift-click selection, a Ctrl-click toggle;
// then a trim cancelled through the workspace.

#include "app/panels/timeline_canvas_view.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/simulated_input.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Gestures on the canvas at the layout read once, before the first of them.
struct Canvas {
  QPointer<app::TimelineCanvasView> view;
  TimelineLayout layout;
  std::vector<std::int64_t> starts;
  double laneY = 0;

  double x(double position) const { return layout.xOfPosition(position); }
  // A clip past the end starts at 0, so a timeline that is too short fails the checks instead of
  // reading out of range.
  double startOf(std::size_t clip) const {
    return clip < starts.size() ? static_cast<double>(starts[clip]) : 0.0;
  }
  void send(MouseAction action, double atX, double atY,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    sendMouseEvent(view.data(), action, modifiers, QPointF(atX, atY));
  }
  // Press and release share one point, with no drag between them, and the modifiers go with the
  // press.
  void click(double atX, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    send(MouseAction::press, atX, laneY, modifiers);
    send(MouseAction::release, atX, laneY);
  }
};

// Compares as many numbers as `expected` holds, six at its one call. The size test comes first
// because `std::equal` would otherwise read past a shorter list.
bool firstSix(const std::vector<std::string>& numbers, const std::vector<std::string>& expected) {
  return numbers.size() >= expected.size() &&
         std::equal(expected.begin(), expected.end(), numbers.begin());
}

}  // namespace

// The positions and totals below rest on 48 clips of three frames, 144 in all. The reorder and the
// edge trim are each undone before the next gesture, so the layout and starts read at the
// beginning still fit.
Task<Step> gesturesPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Timeline gestures");
  workspaceOf(run).zoomToFit();
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  const auto canvases = viewsOf<app::TimelineCanvasView>(&windowOf(run));
  if (canvases.isEmpty()) {
    // Without the view the gestures are skipped as one failed check; the cancelled trim at the end
    // doesn't need it and still runs.
    checks.check("the timeline view is in the window", false);
  } else {
    app::Workspace& workspace = workspaceOf(run);
    // Read after the settle, so that the layout is the fitted one. The gestures aim three quarters
    // of the way down the clip lane.
    Canvas canvas{canvases.front(), workspace.editor().layout(), workspace.index().starts(),
                  app::EditorState::clipLaneTop() + 0.75 * app::EditorState::clipLaneHeight()};
    const double p = canvas.layout.pixelsPerFrame;

    // Reorder by dragging the first clip past the middle of the fifth.
    const double from = canvas.x(canvas.startOf(0) + 1.5);
    canvas.send(MouseAction::press, from, canvas.laneY);
    canvas.send(MouseAction::drag, from + 10, canvas.laneY);
    // Read in the middle of the drag, because the indicator is expected to be gone after the
    // release.
    const std::optional<std::int64_t> seen = workspace.editor().dropIndicatorIndex();
    // The fifth clip starts at 12, so this is 14.5, past its middle at 13.5. The first clip
    // therefore lands behind 005 and in front of 006.
    const double to = canvas.x(canvas.startOf(4) + 2.5);
    canvas.send(MouseAction::drag, to, canvas.laneY);
    canvas.send(MouseAction::release, to, canvas.laneY);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    const auto numbers = clipNumbers(run);
    checks.check("drag-reorder in the timeline view moves the clip",
                 firstSix(numbers, {"002", "003", "004", "005", "001", "006"}),
                 [&numbers, seen] { return details::clipNumbersAndIndicator(numbers, seen); });
    checks.check("the insertion indicator showed during the drag and cleared after",
                 seen.has_value() && !workspaceOf(run).editor().dropIndicatorIndex().has_value());
    undo(run);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);

    // Trim the fourth clip's right edge by three frames in six half-frame steps.
    const std::optional<std::int64_t> d0 = clipLengthAt(workspaceOf(run).project(), 3);
    // The name of the undo step before the trim, which must be back on top once the trim is
    // undone.
    const std::string n0 = undoName(run);
    // The fourth clip runs from 9 to 12; two pixels left of 12 is still inside it, close enough to
    // take hold of the right edge.
    const double x0 = canvas.x(canvas.startOf(3) + static_cast<double>(d0.value_or(0))) - 2;
    canvas.send(MouseAction::press, x0, canvas.laneY);
    // The offsets are 0.5, 1, 1.5 and so on up to 3 frames, and the release repeats the last one.
    for (int k = 1; k <= 6; ++k) canvas.send(MouseAction::drag, x0 + k * p / 2, canvas.laneY);
    canvas.send(MouseAction::release, x0 + 3 * p, canvas.laneY);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    const std::optional<std::int64_t> d1 = clipLengthAt(workspaceOf(run).project(), 3);
    checks.check("trimming the right edge in the view sets the duration (+3 frames)",
                 d0 && d1 && *d1 == *d0 + 3, [d0, d1] {
                   if (!d0 || !d1) return std::string("no clip 4");
                   return details::change(*d0, *d1);
                 });
    // 48 clips of three frames are 144, and the three added frames make 147, because the later
    // clips move along instead of being covered.
    checks.check("ripple: the timeline got 3 frames longer",
                 workspaceOf(run).index().totalFrames() == 147);
    checks.check("the trim is named Trim Clip in Undo", undoName(run) == "Trim Clip",
                 [&run] { return undoName(run); });
    undo(run);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    const std::optional<std::int64_t> d2 = clipLengthAt(workspaceOf(run).project(), 3);
    // Had each of the six drags been recorded by itself, one undo would leave the clip partly
    // trimmed or another trim on top of the undo stack.
    checks.check("one undo restores the original duration, so the whole drag was one step",
                 d0 && d2 == d0 && undoName(run) == n0, [&run, d2, &n0] {
                   return details::clipLengthUndoExpected(d2, 4, undoName(run), n0);
                 });

    // A click in the ruler band scrubs.
    const double xr = canvas.x(50.4);
    canvas.send(MouseAction::press, xr, 10);
    canvas.send(MouseAction::release, xr, 10);
    const std::int64_t playhead = workspaceOf(run).editor().playheadFrame();
    checks.check("clicking the ruler scrubs the playhead", playhead >= 49 && playhead <= 51,
                 [playhead] { return details::labelled("playhead ", playhead); });

    // Click, Shift-click, Ctrl-click.
    workspaceOf(run).clearSelection();
    // With three frames a clip, 31.5 is in clip 10 and 40.5 in clip 13, counted from 0, so the
    // range is 10 to 13.
    canvas.click(canvas.x(31.5));
    canvas.click(canvas.x(40.5), Qt::ShiftModifier);
    const auto range = referenceIDs(run, {10, 11, 12, 13});
    // The size is tested too, so a reference list that came out short can't pass by matching an
    // equally short selection.
    checks.check("click then ⇧-click selects a range of 4 clips",
                 range.size() == 4 && workspaceOf(run).editor().selection() == idSet(range));
    // 34.5 is in clip 11, which leaves 10, 12 and 13 selected.
    canvas.click(canvas.x(34.5), Qt::ControlModifier);
    const auto toggled = referenceIDs(run, {10, 12, 13});
    checks.check("⌘-click toggles one out",
                 toggled.size() == 3 && workspaceOf(run).editor().selection() == idSet(toggled));
  }

  // A trim cancelled through the workspace leaves nothing behind.
  const std::string n1 = undoName(run);
  if (const auto id7 = referenceID(run, 7)) {
    workspaceOf(run).beginTrim();
    // Two different values before the cancel show that it goes back to the length before the trim
    // began, and not just one step.
    workspaceOf(run).trimClip(*id7, 9);
    workspaceOf(run).trimClip(*id7, 20);
    workspaceOf(run).cancelTrim();
  }
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const std::optional<std::int64_t> length7 = clipLengthAt(workspaceOf(run).project(), 7);
  // The clip at index 7 must be three frames long again, with the same undo name as before. The
  // failure text calls it clip 8, counting from one.
  checks.check("a cancelled trim restores the duration and records nothing",
               length7 == 3 && undoName(run) == n1,
               [&run, length7] { return details::clipLengthAndUndo(length7, 8, undoName(run)); });
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
