/*
 * Builds Qt input events by hand and sends them synchronously, so a handler has finished by the
 * time the event's accepted flag is read as the answer. Hovers and drops both begin with a drag
 * entry and stop if it is refused. No leave event is sent, so what a view shows while hovered
 * stays until a later event changes it.
 */
#include "devmodes/selfcheck/harness/simulated_input.hpp"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

namespace quorvale::selfcheck {

bool sendMouseEvent(QWidget* view, MouseAction action, Qt::KeyboardModifiers modifiers,
                    QPointF point) {
  if (view == nullptr) return false;
  // The starting values describe a press; the other actions change only what differs. Qt's
  // `button` is the one that caused the event and `buttons` those still held after it, so a drag
  // has no `button` and a release no `buttons`.
  QEvent::Type type = QEvent::MouseButtonPress;
  Qt::MouseButton button = Qt::LeftButton;
  Qt::MouseButtons buttons = Qt::LeftButton;
  switch (action) {
    case MouseAction::press:
      break;
    case MouseAction::drag:
      type = QEvent::MouseMove;
      button = Qt::NoButton;
      break;
    case MouseAction::release:
      type = QEvent::MouseButtonRelease;
      buttons = Qt::NoButton;
      break;
  }
  // Qt does not derive one position from another here, so the event needs the point in view,
  // window and screen coordinates.
  const QPointF windowPoint = view->mapTo(view->window(), point);
  const QPointF globalPoint = view->mapToGlobal(point);
  QMouseEvent event(type, point, windowPoint, globalPoint, button, buttons, modifiers);
  QCoreApplication::sendEvent(view, &event);
  return event.isAccepted();
}

bool hoverDrag(QWidget* view, const QMimeData& payload, QPointF point) {
  if (view == nullptr) return false;
  // Entry and move take whole pixels, so the point is rounded; the drop keeps its fraction.
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  return move.isAccepted();
}

bool dropPayload(QWidget* view, const QMimeData& payload, QPointF point) {
  if (view == nullptr) return false;
  // Qt hands moves and drops to the widget that took the drag's entry, as in a real drag; a
  // view that refuses the entry never sees the drop.
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(point, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &drop);
  return drop.isAccepted();
}

std::optional<QByteArray> loadData(const QMimeData& payload, const QString& type) {
  // data() gives an empty array for an absent type too, so only this test tells absent from empty.
  if (!payload.hasFormat(type)) return std::nullopt;
  return payload.data(type);
}

}  // namespace quorvale::selfcheck
