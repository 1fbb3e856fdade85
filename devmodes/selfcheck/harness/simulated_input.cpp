#include "devmodes/selfcheck/harness/simulated_input.hpp"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

namespace quorvale::selfcheck {

namespace {
// A real drag offering only a copy ends as nothing when the view picks another action.
bool takenAsCopy(const QDropEvent& event) {
  return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}
}  // namespace

bool sendMouseEvent(QWidget* view, MouseAction action, Qt::KeyboardModifiers modifiers,
                    QPointF point) {
  if (view == nullptr) return false;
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
  const QPointF windowPoint = view->mapTo(view->window(), point);
  const QPointF globalPoint = view->mapToGlobal(point);
  QMouseEvent event(type, point, windowPoint, globalPoint, button, buttons, modifiers);
  QCoreApplication::sendEvent(view, &event);
  return event.isAccepted();
}

bool hoverDrag(QWidget* view, const QMimeData& payload, QPointF point) {
  if (view == nullptr) return false;
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &enter);
  if (!takenAsCopy(enter)) return false;
  QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  return takenAsCopy(move);
}

bool dropPayload(QWidget* view, const QMimeData& payload, QPointF point) {
  if (view == nullptr) return false;
  QDropEvent drop(point, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &drop);
  return takenAsCopy(drop);
}

std::optional<QByteArray> loadData(const QMimeData& payload, const QString& type) {
  if (!payload.hasFormat(type)) return std::nullopt;
  return payload.data(type);
}

}  // namespace quorvale::selfcheck
