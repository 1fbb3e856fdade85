/*
 * Turns a text scale and a resolution into fonts, colours and line heights, and draws labels with
 * them. The whole set is built at once, and the latest set is kept until a call asks for another
 * scale or resolution. Drawing measures with the painter's own device, while width and line height
 * use the font alone.
 */
#include "app/panels/timeline_text_styles.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <optional>

#include "app/kit/theme.hpp"
#include "app/platform/fonts.hpp"

namespace quorvale::app {

namespace {

TimelineTextStyle makeStyle(QFont font, QColor colour) {
  // Measured before the font is moved into the result; a height of 14.2 becomes 15, so the label
  // has room for its whole line.
  const QFontMetricsF metrics(font);
  return {std::move(font), colour, std::ceil(metrics.height())};
}

}  // namespace

void TimelineTextStyle::drawAt(QPainter& painter, QPointF point, const QString& text) const {
  painter.setFont(font);
  painter.setPen(colour);
  const QFontMetricsF metrics(font, painter.device());
  // drawText takes the baseline, so the ascent is added to put the top of the line at the point.
  painter.drawText(QPointF(point.x(), point.y() + metrics.ascent()), text);
}

void TimelineTextStyle::drawInBox(QPainter& painter, const QRectF& box, const QString& text) const {
  painter.setFont(font);
  painter.setPen(colour);
  const QFontMetricsF metrics(font, painter.device());
  const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

double TimelineTextStyle::width(const QString& text) const {
  return QFontMetricsF(font).horizontalAdvance(text);
}

TimelineTextStyles TimelineTextStyles::make(double scale, double dpi) {
  // Rounds to the nearest half point: at a scale of 1.15, 10 gives 11.5, and 11 gives 12.65, which
  // becomes 12.5.
  const auto half = [scale](double points) { return std::round(2.0 * points * scale) / 2.0; };
  const double small = half(10);
  const double large = half(11);
  const auto font = [dpi](FontFace face, double points, FontWeight weight) {
    return makeFont(face, points, weight, false, dpi);
  };
  // Ruler labels are figures only (timecode or frame numbers), so they take the digits face;
  // the other texts mix words and figures and stay in the interface face.
  TimelineTextStyles styles;
  styles.ruler =
      makeStyle(font(FontFace::digits, small, FontWeight::regular), Theme::textSecondary);
  styles.clipName =
      makeStyle(font(FontFace::interface, large, FontWeight::semibold), QColor(244, 246, 251));
  styles.clipCaption = makeStyle(font(FontFace::interface, small, FontWeight::regular),
                                 Theme::withOpacity(QColor(220, 228, 242), 0.85));
  styles.audioName = makeStyle(font(FontFace::interface, small, FontWeight::semibold),
                               Theme::withOpacity(QColor(228, 245, 236), 0.9));
  styles.hint =
      makeStyle(font(FontFace::interface, large, FontWeight::regular), Theme::textTertiary);
  styles.tooltip =
      makeStyle(font(FontFace::interface, large, FontWeight::medium), Theme::textPrimary);
  return styles;
}

const TimelineTextStyles& TimelineTextStyles::current(double scale, double dpi) {
  struct Entry {
    double scale;
    double dpi;
    TimelineTextStyles styles;
  };
  static std::optional<Entry> entry;
  // One slot only, overwritten in place: a reference from an earlier call shows the new styles
  // after a rebuild, and callers that alternate between two scales rebuild each time.
  if (!entry || entry->scale != scale || entry->dpi != dpi)
    entry = Entry{scale, dpi, make(scale, dpi)};
  return entry->styles;
}

}  // namespace quorvale::app
