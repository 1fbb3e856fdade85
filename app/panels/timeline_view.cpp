/*
 * Wires the workspace's signals to the canvas and the playhead through three observation loops.
 * One redraws the canvas, one follows the playhead and places it, and one repaints it at a new
 * text size. Playhead movement is watched only by the second, so it costs no canvas redraw unless
 * the layout changes with it. Resizing reports the new width to the workspace before the playhead
 * is placed.
 */
#include "app/panels/timeline_view.hpp"

#include <QResizeEvent>
#include <cmath>

#include "app/panels/playhead_view.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/work/observation_loop.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

TimelineView::TimelineView(Workspace* workspace, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      canvas_(new TimelineCanvasView(workspace, this)),
      playhead_(new PlayheadView(workspace, this)) {
  setObjectName(QStringLiteral("TimelineView"));
  playhead_->raise();
  playhead_->hide();
  // With no workspace there is nothing to watch: loops_ stays empty and the playhead stays hidden.
  if (!workspace) return;

  // The callback holds a QPointer because the canvas and the loop are both children of the view,
  // and one may be destroyed before the other.
  auto* redraw = new ObservationLoop(
      [canvas = QPointer(canvas_)] {
        if (canvas) canvas->invalidate();
      },
      this);
  EditorState* editor = &workspace->editor();
  redraw->watch(workspace, &Workspace::revisionChanged);
  redraw->watch(workspace, &Workspace::indexChanged);
  redraw->watch(editor, &EditorState::layoutChanged);
  redraw->watch(editor, &EditorState::selectionChanged);
  redraw->watch(editor, &EditorState::selectedTransitionClipIDChanged);
  redraw->watch(editor, &EditorState::dropIndicatorIndexChanged);
  redraw->watch(&workspace->thumbnails(), &ThumbnailStore::generationChanged);
  redraw->watch(workspace, &Workspace::waveformChanged);
  redraw->watch(workspace, &Workspace::missingAssetIDsChanged);
  redraw->watch(&workspace->preferences(), &Preferences::showFrameNumbersChanged);
  redraw->watch(&workspace->preferences(), &Preferences::textSizeChanged);

  auto* follow = new ObservationLoop(
      [this] {
        // Runs first, so that a scroll it makes is already in the layout that layoutPlayhead
        // reads.
        if (Workspace* w = workspace_.data()) w->followPlayhead();
        layoutPlayhead();
      },
      this);
  follow->watch(editor, &EditorState::playheadFrameChanged);
  follow->watch(editor, &EditorState::layoutChanged);
  follow->watch(&workspace->playback(), &PlaybackEngine::rateChanged);
  // The playhead's frame depends on the clips too (it hides on an empty timeline).
  follow->watch(workspace, &Workspace::indexChanged);

  auto* style = new ObservationLoop(
      [playhead = QPointer(playhead_)] {
        if (playhead) playhead->update();
      },
      this);
  style->watch(&workspace->preferences(), &Preferences::textSizeChanged);

  loops_ = {redraw, follow, style};
}

TimelineView::~TimelineView() = default;

void TimelineView::stopLoops() {
  for (ObservationLoop* loop : loops_) loop->setActive(false);
  loops_.clear();
}

void TimelineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  canvas_->setGeometry(rect());
  if (Workspace* w = workspace_.data()) w->setTimelineViewportWidth(width());
  layoutPlayhead();
}

void TimelineView::layoutPlayhead() {
  Workspace* workspace = workspace_;
  if (!workspace) return;
  const TimelineLayout& layout = workspace->editor().layout();
  const double x = layout.xOfFrame(workspace->editor().playheadFrame());
  const double half = PlayheadView::viewWidth;
  // The margin is the full view width on either side. The finite check also guards the cast to int
  // below, which has no defined result for NaN or infinity.
  const bool hidden =
      workspace->index().clipCount() == 0 || !std::isfinite(x) || x < -half || x > width() + half;
  if (hidden) {
    playhead_->hide();
    return;
  }
  // Centres the view on x: at x = 50 its left edge is 43.5, rounded to 44.
  const QRect frame(static_cast<int>(std::round(x - 6.5)), 0, PlayheadView::viewWidth, height());
  if (playhead_->geometry() != frame) playhead_->setGeometry(frame);
  playhead_->show();
}

}  // namespace quorvale::app
