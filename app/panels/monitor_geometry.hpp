#pragma once

// Where the program monitor puts its picture and the safe-area guides over it, as pure
// functions of the view's size, the canvas and the backing scale, so the canvas, its guides and
// the self-check measure the same rectangles.

#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>
#include <vector>

#include "app/editor/editor_values.hpp"
#include "core/base/pixel_size.hpp"
#include "core/render/safe_areas.hpp"

namespace quorvale::app::MonitorGeometry {

// The margin a fitted picture keeps from every edge of the view.
inline constexpr double fitInset = 14;

// The picture's rectangle in a view of `bounds`: at `fit` the canvas scaled into the view less
// the margin, centred and made integral (the zero rectangle when nothing is left of the view);
// at `actual` one canvas pixel per device pixel, centred and possibly larger than the view.
QRectF imageFrame(QSizeF bounds, PixelSize canvas, MonitorZoom zoom, double backingScale);

// The device pixels the picture covers, or nothing for an empty picture.
std::optional<PixelSize> pixelSize(const QRectF& frame, double backingScale);

// The smallest rectangle with whole-point edges that holds `rect`.
QRectF integral(const QRectF& rect);

using GuideFrame = std::pair<SafeAreaGuide::Kind, QRectF>;

// Each guide of the canvas over a picture of `bounds`, integral and then inset by half a point
// so a one-point stroke lands on whole pixels.
std::vector<GuideFrame> guideFrames(QSizeF bounds, PixelSize canvas);

}  // namespace quorvale::app::MonitorGeometry
