#pragma once

// The well every text and number field of the kit sits in, with its one focused border.

class QPainter;
class QRectF;

namespace quorvale::app {

// The window background inside a hairline, drawn in the focus ring's colour while the field has
// the keyboard.
void paintFieldWell(QPainter& painter, const QRectF& rect, double radius, bool focused);

}  // namespace quorvale::app
