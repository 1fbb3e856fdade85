/*
 * Computes where the picture and its guides lie from sizes alone, with no stored state. The
 * picture's frame is found first; its size can then be turned into device pixels or used as the
 * bounds for the guides. Degenerate input gives an empty result instead of spreading NaN.
 */
#include "app/panels/monitor_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::app::MonitorGeometry {

// Edges are rounded outward, not the size: top 26.5 with height 547 ends at 573.5, so it becomes
// 26 to 574, height 548.
QRectF integral(const QRectF& rect) {
  if (rect.isNull() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) ||
      !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
    return {};
  const double left = std::floor(rect.left());
  const double top = std::floor(rect.top());
  const double right = std::ceil(rect.right());
  const double bottom = std::ceil(rect.bottom());
  return QRectF(left, top, right - left, bottom - top);
}

QRectF imageFrame(QSizeF bounds, PixelSize canvas, MonitorZoom zoom, double backingScale) {
  const double cw = static_cast<double>(canvas.width);
  const double ch = static_cast<double>(canvas.height);
  if (cw <= 0 || ch <= 0) return {};
  if (zoom == MonitorZoom::actual) {
    // A zero, negative or non-finite scale counts as 1, which keeps the division defined.
    const double s = backingScale > 0 && std::isfinite(backingScale) ? backingScale : 1.0;
    const double width = cw / s;
    const double height = ch / s;
    // Only the origin is rounded. The size stays exact so that multiplying by the scale gives back
    // the canvas pixels.
    return QRectF(std::round((bounds.width() - width) / 2),
                  std::round((bounds.height() - height) / 2), width, height);
  }
  const double roomWidth = bounds.width() - 2 * fitInset;
  const double roomHeight = bounds.height() - 2 * fitInset;
  // Written as a negated comparison so that NaN is turned away too. A view 28 wide leaves no room
  // after two margins of 14.
  if (!(roomWidth > 0) || !(roomHeight > 0)) return {};
  // The smaller ratio makes both sides fit. For 1920 by 1080 in 972 by 572 the width decides, at
  // 0.50625.
  const double k = std::min(roomWidth / cw, roomHeight / ch);
  const double width = std::round(cw * k);
  const double height = std::round(ch * k);
  return integral(
      QRectF((bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height));
}

std::optional<PixelSize> pixelSize(const QRectF& frame, double backingScale) {
  const double width = std::round(frame.width() * backingScale);
  const double height = std::round(frame.height() * backingScale);
  // Also catches NaN before the cast to an integer, where it would be undefined.
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  return PixelSize{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
}

std::vector<GuideFrame> guideFrames(QSizeF bounds, PixelSize canvas) {
  std::vector<GuideFrame> frames;
  const Rect view(0, 0, bounds.width(), bounds.height());
  for (const SafeAreaGuide& guide : SafeAreas::guides(canvas.width, canvas.height)) {
    const Rect r = guide.viewRect(view);
    const QRectF whole = integral(QRectF(r.x, r.y, r.width, r.height));
    // Moving each edge inward by half takes one off the size: 34 to 938 becomes 34.5 with width
    // 903.
    frames.emplace_back(guide.kind, whole.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  return frames;
}

}  // namespace quorvale::app::MonitorGeometry
