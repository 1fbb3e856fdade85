/*
 * Widens the last rectangle held instead of storing a new one when the two share a row and nearly
 * touch.
 */
#include "app/panels/timeline_rect_batch.hpp"

#include <QPainter>
#include <algorithm>

namespace quorvale::app {

void RectBatch::add(const QRectF& rect) {
  if (!rects_.isEmpty()) {
    QRectF& last = rects_.last();
    // Tops and heights must match exactly. With a gap of 0.5, a rectangle starting at 10.4 joins
    // one ending at 10.
    if (last.top() == rect.top() && last.height() == rect.height() &&
        rect.left() < last.right() + gap_ && rect.right() >= last.left()) {
      last.setLeft(std::min(last.left(), rect.left()));
      last.setRight(std::max(last.right(), rect.right()));
      return;
    }
  }
  rects_.append(rect);
}

void RectBatch::fill(QPainter& painter, const QColor& colour) const {
  if (rects_.isEmpty()) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRects(rects_);
  painter.restore();
}

}  // namespace quorvale::app
