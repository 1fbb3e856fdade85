/*
 * Draws a control's pieces on a painter its caller has opened, and gives plain widgets a flat
 * fill. The check box is built from two of the other pieces, a rounded rectangle for its square
 * and then a symbol for its tick. Code that changes the pen, brush, clip or render hints works
 * between save and restore, so the caller's painter comes back as it was.
 */
#include "app/kit/painting.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/symbol_icons.hpp"

namespace quorvale::app {

void paintRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                      const QColor& stroke, double strokeWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (fill.alpha() > 0) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
  }
  if (stroke.alpha() > 0 && strokeWidth > 0) {
    // A pen straddles its path, so the path moves in by half the width: a stroke of 1 on radius 4
    // runs 0.5 inside with radius 3.5. The clamp covers radii smaller than that half.
    const double half = strokeWidth / 2;
    QPainterPath outline;
    outline.addRoundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                           std::max(0.0, radius - half));
    painter.setPen(QPen(stroke, strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
  }
  painter.restore();
}

void paintSymbol(QPainter& painter, const QWidget* widget, std::string_view symbol,
                 const QRectF& box, double points, const QColor& colour) {
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  const QPixmap pixmap = symbolPixmap(symbol, points, colour, ratio);
  if (pixmap.isNull()) return;
  // In logical units, as the box is: on a screen of ratio 2 the raw pixel size would spoil the
  // centring.
  const QSizeF size = pixmap.deviceIndependentSize();
  const QPointF topLeft(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2);
  painter.drawPixmap(topLeft, pixmap);
}

void paintCheckBox(QPainter& painter, const QWidget* widget, const QRectF& box, bool on) {
  paintRoundedRect(painter, box, 4, on ? Theme::accent : Theme::background,
                   on ? Theme::accent : Theme::separator);
  if (on) paintSymbol(painter, widget, "checkmark", box, currentSizes().font(9), Theme::onAccent);
}

void paintImageFilling(QPainter& painter, const QImage& image, const QRectF& rect) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
  // The larger ratio covers both sides: 400x200 in a 100x100 box gives 0.25 and 0.5, so the image
  // is drawn 200x100 and the clip cuts 50 off each end.
  const double scale = std::max(rect.width() / image.width(), rect.height() / image.height());
  const QSizeF drawn(image.width() * scale, image.height() * scale);
  const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                      drawn.width(), drawn.height());
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, image);
  painter.restore();
}

QWidget* filled(QWidget* widget, QColor colour) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  return widget;
}

}  // namespace quorvale::app
