#pragma once

// Driving a view as a user would, through its real event handlers: left-button presses,
// drags and releases, and drag-and-drop hovers and drops of a payload the harness owns.
// Events are sent straight to the view; no real pointer, clipboard or system drag is used.

#include <QByteArray>
#include <QMimeData>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

namespace quorvale::selfcheck {

enum class MouseAction { press, drag, release };

// Sends one left-button mouse event at `point` (the view's own coordinates) and answers
// whether the view accepted it. A drag moves with no button changing and the left button
// held. Nothing is sent to no view.
bool sendMouseEvent(QWidget* view, MouseAction action, Qt::KeyboardModifiers modifiers,
                    QPointF point);

// A drag entering the view and moving to `point` (the view's own coordinates), copying only;
// whether the view accepts the drop there. A view that refuses the entry gets no move.
bool hoverDrag(QWidget* view, const QMimeData& payload, QPointF point);
// The drop at `point` (after the entry that makes the view the drag's target); whether the
// view took it.
bool dropPayload(QWidget* view, const QMimeData& payload, QPointF point);

// The drag payload type of bin items: asset identifiers, one a line.
inline const QString assetIDsMimeType = QStringLiteral("application/x-quorvale-asset-ids");

// The bytes a drag carries for `type`, read at once; none when it carries nothing of that type.
std::optional<QByteArray> loadData(const QMimeData& payload, const QString& type);

}  // namespace quorvale::selfcheck
