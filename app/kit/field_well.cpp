/*
 * Draws the fill and border of a field in one call; focus changes the border colour and nothing
 * else.
 */
#include "app/kit/field_well.hpp"

#include <QRectF>

#include "app/kit/painting.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

void paintFieldWell(QPainter& painter, const QRectF& rect, double radius, bool focused) {
  paintRoundedRect(painter, rect, radius, Theme::background,
                   focused ? Theme::focusRing() : Theme::separator);
}

}  // namespace quorvale::app
