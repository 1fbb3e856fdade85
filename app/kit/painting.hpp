#pragma once

// Drawing pieces the controls share: rounded rectangles with a hairline inside their edge,
// symbols tinted in a theme colour, photos filling a box, and plain widgets filled with one.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <string_view>

class QPainter;
class QWidget;

namespace quorvale::app {

// Fills `rect` rounded by `radius`, then strokes `strokeWidth` inside its edge when `stroke` is
// not transparent.
void paintRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                      const QColor& stroke = Qt::transparent, double strokeWidth = 1.0);

// The symbol filling a `points` square centred in `box`.
void paintSymbol(QPainter& painter, const QWidget* widget, std::string_view symbol,
                 const QRectF& box, double points, const QColor& colour);

// The kit's check box in `box` (16 points at the small text size): ticked, filled with the accent
// and a tick on it; not ticked, a dark square with a hairline edge. The welcome page's check row
// and the style's check boxes both draw it.
void paintCheckBox(QPainter& painter, const QWidget* widget, const QRectF& box, bool on);
inline constexpr double checkBoxPoints = 16;

// `image` scaled to cover `rect` with its own shape kept, centred and cropped to `rect`: a
// thumbnail box shows part of the photo, never a squeezed one.
void paintImageFilling(QPainter& painter, const QImage& image, const QRectF& rect);

// Has `widget` fill its background with `colour`; the widget, to place it in one expression.
QWidget* filled(QWidget* widget, QColor colour);

}  // namespace quorvale::app
