#pragma once

// Rectangles filled in one call. Rectangles of one row that overlap or lie less than a device
// pixel apart join into one, so a batch of thousands of sub-pixel clips costs as many
// rectangles as there are pixel columns, not clips. Rectangles must come left to right.

#include <QColor>
#include <QRectF>
#include <QVector>

class QPainter;

namespace quorvale::app {

class RectBatch {
 public:
  // `devicePixelRatio` gives the size of a device pixel in points.
  explicit RectBatch(double devicePixelRatio)
      : gap_(1.0 / (devicePixelRatio > 0 ? devicePixelRatio : 1.0)) {}

  void add(const QRectF& rect);
  // One fill of every rectangle; nothing for an empty batch.
  void fill(QPainter& painter, const QColor& colour) const;

  const QVector<QRectF>& rects() const { return rects_; }
  bool isEmpty() const { return rects_.isEmpty(); }

 private:
  double gap_;
  QVector<QRectF> rects_;
};

}  // namespace quorvale::app
