#include "core/editor/canvas_math.hpp"

#include "core/base/numeric.hpp"
#include "core/model/canvas_side.hpp"

namespace quorvale::CanvasMath {
namespace {

constexpr double minimum = static_cast<double>(CanvasSide::minimum);
constexpr double maximum = static_cast<double>(CanvasSide::maximum);

double typedSide(std::int64_t side) {
  return static_cast<double>(clamped(side, CanvasSide::minimum, CanvasSide::maximum));
}

// Rounding saturates, so even a side scaled far past the range lands on its nearest end.
PixelSize finished(double x, double y) {
  return {CanvasSide::clamp(roundedToInt64(x)), CanvasSide::clamp(roundedToInt64(y))};
}

}  // namespace

PixelSize resizedCanvas(PixelSize current, std::optional<std::int64_t> newWidth,
                        std::optional<std::int64_t> newHeight, bool aspectLocked) {
  const std::int64_t w0 = current.width;
  const std::int64_t h0 = current.height;
  std::optional<double> aspect;
  if (aspectLocked) {
    if (h0 == 0) {
      aspect = 1.0;
    } else {
      // Both sides are at most 2^63 in size, so the quotient is finite and never NaN.
      const double a = static_cast<double>(w0) / static_cast<double>(h0);
      if (a > 0.0) aspect = a;
    }
  }
  if (!aspect) {
    return {CanvasSide::clamp(newWidth.value_or(w0)), CanvasSide::clamp(newHeight.value_or(h0))};
  }
  if (!newWidth && !newHeight) return {CanvasSide::clamp(w0), CanvasSide::clamp(h0)};

  const double a = *aspect;
  double x = 0.0;
  double y = 0.0;
  if (newWidth) {
    x = typedSide(*newWidth);
    y = x / a;
    if (y > maximum) {
      x = maximum / y * x;
      y = maximum;
    }
  } else {
    y = typedSide(*newHeight);
    x = a * y;
    if (x > maximum) {
      y = y * maximum / x;
      x = maximum;
    }
    if (y > maximum) {
      x = maximum / y * maximum;
      y = maximum;
    }
  }
  // x and y stay positive and finite here (a lies between 2^-63 and 2^63), so these
  // divisions are safe.
  if (x < minimum) {
    y = y * minimum / x;
    x = minimum;
  }
  if (y < minimum) {
    x = x * minimum / y;
    y = minimum;
  }
  return finished(x, y);
}

}  // namespace quorvale::CanvasMath
