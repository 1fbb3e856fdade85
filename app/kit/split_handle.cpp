/*
 * Turns a press, moves and a release on the handle into a single drag for the layout. A press only
 * arms the handle; the first move far enough from the press point starts the drag and the watch on
 * the window, and moves from then on go to onDrag. Release, hiding, disabling, destruction and the
 * window watch meet in endDrag, which calls onEnd only if a drag had started.
 */
#include "app/kit/split_handle.hpp"

#include <QMouseEvent>
#include <cmath>

#include "app/kit/accessibility.hpp"

namespace quorvale::app {

SplitHandle::SplitHandle(Axis axis, QWidget* parent) : QWidget(parent), axis_(axis) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setCursor(axis == Axis::vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  setSizePolicy(axis == Axis::vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                axis == Axis::vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
  setKitAccessibleRole(this, KitRole::hidden);
}

SplitHandle::~SplitHandle() {
  // A drag the window closes on still ends, so the layout's drag does not stay open.
  endDrag();
}

QRect SplitHandle::hitRect(const QRect& gapRect) {
  return gapRect.adjusted(-reach, -reach, reach, reach);
}

void SplitHandle::placeOver(const QRect& gapRect) {
  setGeometry(hitRect(gapRect));
  // The band overlaps the panes by 3 points, so a pane stacked above the handle would take the
  // pointer there.
  raise();
}

QSize SplitHandle::sizeHint() const {
  const int across = gap + 2 * reach;
  return {across, across};
}

void SplitHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  pressGlobal_ = event->globalPosition();
  event->accept();
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseMoveEvent(event);
  if (!(event->buttons() & Qt::LeftButton)) {  // the release went elsewhere
    pressed_ = false;
    return endDrag();
  }
  const QPointF moved = event->globalPosition() - pressGlobal_;
  if (!dragging_) {
    // Distance counts in both directions: (0.6, 0.6) is about 0.85 and waits, while (0, 2) on a
    // vertical handle starts a drag that reports 0.
    if (std::hypot(moved.x(), moved.y()) < 1.0) return;
    dragging_ = true;
    // Anything that takes the pointer away from the window ends the drag as well.
    windowWatch_.watch(window());
  }
  const double along = axis_ == Axis::vertical ? moved.x() : moved.y();
  if (onDrag) {
    const auto call = onDrag;  // the layout may replace the callback from inside
    call(along);
  }
}

void SplitHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  endDrag();
}

void SplitHandle::endDrag() {
  pressed_ = false;
  if (!dragging_) return;
  // Cleared before onEnd runs, so a callback that hides the handle comes back here and returns
  // early instead of reporting a second end.
  dragging_ = false;
  windowWatch_.stop();
  if (onEnd) {
    const auto call = onEnd;
    call();
  }
}

void SplitHandle::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  QWidget::enterEvent(event);
}

void SplitHandle::leaveEvent(QEvent* event) {
  hovering_ = false;
  QWidget::leaveEvent(event);
}

void SplitHandle::hideEvent(QHideEvent* event) {
  endDrag();
  QWidget::hideEvent(event);
}

void SplitHandle::changeEvent(QEvent* event) {
  // A disabled widget gets no mouse events, so the release would not arrive.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) endDrag();
  QWidget::changeEvent(event);
}

}  // namespace quorvale::app
