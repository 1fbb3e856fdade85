#pragma once

// The six text styles of the timeline's drawing, built once per text scale and resolution and
// shared by every draw until either changes.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvale::app {

struct TimelineTextStyle {
  QFont font;
  QColor colour;
  // ceil of the font's line height: the height a one-line label needs.
  double lineHeight = 0;

  // The text with its top at `point`.
  void drawAt(QPainter& painter, QPointF point, const QString& text) const;
  // One line in `box`, from its top left, ending in an ellipsis when it does not fit.
  void drawInBox(QPainter& painter, const QRectF& box, const QString& text) const;
  double width(const QString& text) const;
};

struct TimelineTextStyles {
  TimelineTextStyle ruler;
  TimelineTextStyle clipName;
  TimelineTextStyle clipCaption;
  TimelineTextStyle audioName;
  TimelineTextStyle hint;
  TimelineTextStyle tooltip;

  static TimelineTextStyles make(double scale, double logicalDpiY);
  // The styles for a scale on a device of this resolution; rebuilt only when either changed.
  static const TimelineTextStyles& current(double scale, double logicalDpiY);
};

}  // namespace quorvale::app
