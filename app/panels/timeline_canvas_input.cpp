// The canvas's mouse, key, wheel and pinch handling: presses, drags and releases go through
// the gesture; hover shows the resize cursor over trim handles.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

#include "app/panels/timeline_canvas_view.hpp"

namespace quorvale::app {

namespace {

// Ctrl is tested first, so Ctrl and Shift together toggle.
SelectionLogic::Modifier modifierOf(Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) return SelectionLogic::Modifier::toggle;
  if (modifiers & Qt::ShiftModifier) return SelectionLogic::Modifier::extend;
  return SelectionLogic::Modifier::none;
}

// Tells the phases in which a drag near the edge must not scroll the timeline.
bool isIdleOrInert(const TimelineGesture& gesture) {
  return std::holds_alternative<TimelineGesture::Idle>(gesture.phase()) ||
         std::holds_alternative<TimelineGesture::Inert>(gesture.phase());
}

}  // namespace

void TimelineCanvasView::press(QPointF point, Qt::KeyboardModifiers modifiers) {
  Workspace* workspace = workspace_;
  if (!workspace) return;
  setFocus(Qt::MouseFocusReason);
  workspace->editor().setActivePanel(WorkspacePanel::timeline);
  const TimelineIndex& index = workspace->index();
  const EditorState& editor = workspace->editor();
  const std::vector<Uuid> ids = workspace->clipIDs();
  // The range check makes an index outside the list, such as -1, count as unselected instead of
  // reading beyond the vector.
  const auto isSelected = [&](std::int64_t i) {
    return i >= 0 && i < static_cast<std::int64_t>(ids.size()) &&
           editor.selection().contains(ids[static_cast<std::size_t>(i)]);
  };
  applyEffects(gesture_.begin(gestureRegion(point.y()), point.x(), modifierOf(modifiers), index,
                              editor.layout(), isSelected, snapDistance()));
}

void TimelineCanvasView::drag(QPointF point) {
  Workspace* workspace = workspace_;
  if (!workspace) return;
  double x = point.x();
  if (!isIdleOrInert(gesture_)) {
    const double w = width();
    // The scroll step is half the distance the pointer has gone into the band, negative to the
    // left and positive to the right. With a band of 20, x = 4 scrolls by -8, and x = -20, outside
    // the canvas, by -20.
    if (x < autoscrollBand) {
      workspace->scrollTimeline((x - autoscrollBand) * 0.5);
    } else if (x > w - autoscrollBand) {
      workspace->scrollTimeline((x - (w - autoscrollBand)) * 0.5);
    }
    // Clamping comes after the scroll step, which needs the unclamped x to speed up outside the
    // canvas. The gesture then gets a position within the canvas and the layout as it is after
    // scrolling.
    x = std::clamp(x, 0.0, w);
  }
  applyEffects(gesture_.drag(x, workspace->index(), workspace->editor().layout(), snapDistance()));
}

void TimelineCanvasView::release() {
  applyEffects(gesture_.end());
}

// Hiding and loss of activation call this without looking at the phase, and one window switch can
// call it twice, so it must also work when no gesture is under way.
void TimelineCanvasView::cancelGesture() {
  applyEffects(gesture_.cancel());
}

void TimelineCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  press(event->position(), event->modifiers());
  event->accept();
}

void TimelineCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A second click is another press: the timeline has no double-click action.
  mousePressEvent(event);
}

void TimelineCanvasView::mouseMoveEvent(QMouseEvent* event) {
  // A move event has no button of its own; buttons() tells which are held down.
  if (event->buttons() & Qt::LeftButton) {
    drag(event->position());
  } else {
    updateHover(event->position());
  }
  event->accept();
}

void TimelineCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  release();
  // Hover leaves the cursor alone during a reorder or trim, so it is worked out again once the
  // gesture has ended.
  updateHover(event->position());
  event->accept();
}

void TimelineCanvasView::keyPressEvent(QKeyEvent* event) {
  // Escape is consumed in every phase but Idle. When idle it goes on to the base class, so that a
  // parent can use it.
  if (event->key() == Qt::Key_Escape &&
      !std::holds_alternative<TimelineGesture::Idle>(gesture_.phase())) {
    cancelGesture();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TimelineCanvasView::updateHover(QPointF point) {
  Workspace* workspace = workspace_;
  if (!workspace || !isActiveWindow()) return;
  // The cursor keeps its shape while a clip is reordered or trimmed, even when the pointer leaves
  // the handle.
  if (std::holds_alternative<TimelineGesture::Reordering>(gesture_.phase()) ||
      std::holds_alternative<TimelineGesture::Trimming>(gesture_.phase())) {
    return;
  }
  const TimelineGesture::Region region = gestureRegion(point.y());
  bool overHandle = false;
  if (region.kind == TimelineGesture::Region::Kind::clipLane) {
    overHandle = workspace->editor()
                     .layout()
                     .hitTest(point.x(), region.yFraction, workspace->index())
                     .kind == TimelineHit::Kind::trimHandle;
  }
  setCursor(overHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void TimelineCanvasView::wheelEvent(QWheelEvent* event) {
  Workspace* workspace = workspace_;
  if (!workspace) return;
  QPointF delta = event->pixelDelta();
  // A plain wheel reports no pixel delta. One notch is 120 angle units, which becomes 12 points
  // here.
  if (delta.isNull()) delta = QPointF(event->angleDelta()) / 120.0 * 12.0;
  const double dx = delta.x();
  const double dy = delta.y();
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  // Qt hands a vertical wheel under Alt over as horizontal; taking the larger axis either way
  // makes Alt, Ctrl and Meta zoom alike.
  if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) {
    const double d = std::abs(dy) >= std::abs(dx) ? dy : dx;
    // The exponential makes equal turns cancel out: one notch of 12 zooms by exp(0.144), about
    // 1.15, and a notch back divides by the same factor. The pointer's x is passed along as the
    // zoom's centre.
    workspace->zoomTimeline(std::exp(d * 0.012), event->position().x());
  } else {
    const double d = std::abs(dx) >= std::abs(dy) ? dx : dy;
    // The sign is turned round, so a downward notch of -12 scrolls by +12, the same direction as a
    // drag into the right-hand band.
    workspace->scrollTimeline(-d);
  }
  event->accept();
}

bool TimelineCanvasView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture's value is a change relative to the current scale, so 0.1 means a factor of
      // 1.1. A value of -1 or less would give a factor that cannot scale and is dropped, though
      // the event still counts as handled.
      const double factor = 1.0 + gesture->value();
      if (Workspace* workspace = workspace_; workspace && std::isfinite(factor) && factor > 0) {
        workspace->zoomTimeline(factor, gesture->position().x());
      }
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::WindowDeactivate) {
    cancelGesture();
  }
  return QWidget::event(event);
}

void TimelineCanvasView::changeEvent(QEvent* event) {
  // This event also comes when the window gains activation, which must not cancel anything.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) cancelGesture();
  QWidget::changeEvent(event);
}

void TimelineCanvasView::hideEvent(QHideEvent* event) {
  cancelGesture();
  QWidget::hideEvent(event);
}

}  // namespace quorvale::app
