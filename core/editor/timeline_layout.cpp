/*
 * Converts between view x and fractional frame positions, and derives new zoom and scroll values
 * from that mapping. The frame lookup, the anchored zoom, revealing and playhead following all
 * rest on the same linear relation, so a change to it must be made in both directions. Methods
 * that change zoom or scroll return a new layout, and its wrapper fields bring the computed values
 * into range. The slider functions work on logarithms and share one lower end, which keeps them
 * inverse to each other.
 */
#include "core/editor/timeline_layout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// ln 0.005 and ln 120, the ends of the zoom slider's logarithmic scale.
constexpr double lowestZoomLog = -5.298317366548036;
constexpr double highestZoomLog = 4.787491742782046;
// The fit zoom stops counting as the slider's lower end above this.
constexpr double highestSliderFloor = 60.0;

// A width that is negative or not finite is a caller's mistake; it counts as an empty view.
double viewWidth(double width) {
  return NonNegativeFinite(width);
}

double zoomLog(double pixelsPerFrame) {
  // NaN fails every comparison, so it is tested by name; the logarithm then only sees positive
  // values.
  if (std::isnan(pixelsPerFrame) || pixelsPerFrame <= TimelineLayout::zoomRange.lower)
    return lowestZoomLog;
  return std::log(pixelsPerFrame);
}

double sliderFloorLog(double fitPixelsPerFrame) {
  // The argument order matters: std::min returns its first argument when that is NaN, so a NaN fit
  // reaches zoomLog and gives the lowest zoom instead of 60.
  return zoomLog(std::min(fitPixelsPerFrame, highestSliderFloor));
}

}  // namespace

double TimelineLayout::positionAtX(double x) const {
  // The zoom field is at least 0.005, so this never divides by zero.
  return (x + scrollX - leadingInset) / pixelsPerFrame;
}

double TimelineLayout::xOfPosition(double position) const {
  return position * pixelsPerFrame + leadingInset - scrollX;
}

double TimelineLayout::xOfFrame(std::int64_t frame) const {
  return xOfPosition(static_cast<double>(frame));
}

double TimelineLayout::contentX(std::int64_t frame, double originX) const {
  return originX + static_cast<double>(frame) * pixelsPerFrame + leadingInset;
}

PositionRange TimelineLayout::visiblePositionRange(double width) const {
  return {positionAtX(0), positionAtX(viewWidth(width))};
}

std::int64_t TimelineLayout::frameAtX(double x, std::int64_t totalFrames) const {
  const double p = positionAtX(x);
  // Infinite positions answer 0, not the last frame. An empty timeline must leave here too, as its
  // upper bound would be -1.
  if (totalFrames <= 0 || !std::isfinite(p)) return 0;
  // floor(p) is whole, so rounding only brings it into the 64-bit range.
  return quorvale::clamped(roundedToInt64(std::floor(p)), std::int64_t{0}, totalFrames - 1);
}

TimelineLayout TimelineLayout::zoomed(double newPixelsPerFrame, double anchorX) const {
  TimelineLayout layout = *this;
  layout.pixelsPerFrame = newPixelsPerFrame;
  // Reads the zoom back after its clamping, so the scroll matches the zoom in force. Going from 10
  // to 20 at anchor 210 with scroll 100 and inset 10, position 30 needs scroll 600 + 10 - 210 =
  // 400.
  layout.scrollX = positionAtX(anchorX) * layout.pixelsPerFrame + leadingInset - anchorX;
  return layout;
}

TimelineLayout TimelineLayout::zoomedBy(double factor, double anchorX) const {
  return zoomed(factor * pixelsPerFrame, anchorX);
}

TimelineLayout TimelineLayout::fitting(std::int64_t totalFrames, double width, double leadingInset,
                                       double trailingInset) {
  const double room = std::max(viewWidth(width) - leadingInset - trailingInset, 1.0);
  const double frames = static_cast<double>(std::max<std::int64_t>(totalFrames, 1));
  return {room / frames, 0.0, leadingInset};
}

TimelineLayout TimelineLayout::clamped(std::int64_t totalFrames, double width,
                                       double trailingInset) const {
  const double content =
      static_cast<double>(std::max<std::int64_t>(totalFrames, 0)) * pixelsPerFrame + leadingInset +
      trailingInset;
  // With 0.0 as first argument, a NaN content width gives a limit of 0.
  const double maxScroll = std::max(0.0, content - viewWidth(width));
  TimelineLayout layout = *this;
  // Qualified because the member function of the same name hides the free one here.
  layout.scrollX = quorvale::clamped(scrollX.value(), 0.0, maxScroll);
  return layout;
}

TimelineLayout TimelineLayout::revealing(std::int64_t frame, double width, double margin) const {
  const double x = xOfFrame(frame);
  // A view narrower than two margins meets one of these tests for every x, so it always scrolls.
  if (!(x > viewWidth(width) - margin || x < margin)) return *this;
  TimelineLayout layout = *this;
  layout.scrollX = scrollX + (x - margin);
  return layout;
}

TimelineLayout TimelineLayout::followingPlayhead(std::int64_t playheadFrame, bool forward,
                                                 double width, double margin) const {
  const double w = viewWidth(width);
  const double x = xOfFrame(playheadFrame);
  // The x the playhead is brought to, if it has to move.
  std::optional<double> landing;
  // Only with this much room is the landing spot inside the opposite margin; otherwise each step
  // would page again.
  if (w > 2 * margin) {
    if (forward && (x > w - margin || x < 0)) landing = margin;
    if (!forward && (x < margin || x > w)) landing = w - margin;
  } else if (x > w || x < 0) {
    landing = 0.0;
  }
  if (!landing) return *this;
  TimelineLayout layout = *this;
  layout.scrollX = scrollX + (x - *landing);
  return layout;
}

double TimelineLayout::zoomPosition(double pixelsPerFrame, double fitPixelsPerFrame) {
  const double low = sliderFloorLog(fitPixelsPerFrame);
  const double position =
      (zoomLog(std::min(pixelsPerFrame, zoomRange.upper)) - low) / (highestZoomLog - low);
  return quorvale::clamped(position, 0.0, 1.0);
}

double TimelineLayout::pixelsPerFrameForZoom(double position, double fitPixelsPerFrame) {
  const double low = sliderFloorLog(fitPixelsPerFrame);
  // Equal slider steps multiply the zoom equally: with a fit zoom of 1, position 0.5 gives the
  // square root of 120.
  const double zoom =
      std::exp(low + (highestZoomLog - low) * quorvale::clamped(position, 0.0, 1.0));
  return quorvale::clamped(zoom, zoomRange.lower, zoomRange.upper);
}

std::int64_t TimelineLayout::trimmedDuration(std::int64_t duration, double dx) const {
  if (!std::isfinite(dx)) return std::max<std::int64_t>(duration, 1);
  // The sum saturates, so a huge drag cannot wrap round.
  return std::max<std::int64_t>(saturatingAdd(duration, roundedToInt64(dx / pixelsPerFrame)), 1);
}

}  // namespace quorvale

std::size_t std::hash<quorvale::TimelineLayout>::operator()(
    const quorvale::TimelineLayout& l) const noexcept {
  return quorvale::hashValues(l.pixelsPerFrame, l.scrollX, l.leadingInset);
}
