/*
 * Maps values to fractions of a slider's track and back, linearly or logarithmically, and
 * fractions to x positions. Unusable ranges collapse to one point, so the conversions return
 * finite numbers without dividing by an empty range.
 */
#include "app/kit/slider_scale.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::app {

namespace {

constexpr double inset = 6.0;

double finiteOr(double value, double fallback) {
  return std::isfinite(value) ? value : fallback;
}

}  // namespace

SliderScale::SliderScale(double lo, double hi, SliderCurve curve)
    : lo_(lo), hi_(hi), curve_(curve) {
  // A logarithmic range needs a positive low end, since both directions divide by it.
  proper_ = std::isfinite(lo) && std::isfinite(hi) && lo < hi &&
            (curve != SliderCurve::logarithmic || lo > 0);
  if (!proper_) {
    // Both ends at the one finite end there is, so every value maps to the left end.
    const double point = finiteOr(lo, finiteOr(hi, 0.0));
    lo_ = hi_ = point;
  }
}

double SliderScale::clamp(double value) const {
  // Comparisons with NaN are false, so std::clamp would let it through.
  if (std::isnan(value)) return lo_;
  return std::clamp(value, lo_, hi_);
}

double SliderScale::fraction(double value) const {
  if (!proper_) return 0.0;
  const double c = clamp(value);
  // On a logarithmic 10 to 1000, the value 100 gives 0.5.
  const double f = curve_ == SliderCurve::logarithmic ? std::log(c / lo_) / std::log(hi_ / lo_)
                                                      : (c - lo_) / (hi_ - lo_);
  return std::clamp(finiteOr(f, 0.0), 0.0, 1.0);
}

double SliderScale::originFraction() const {
  if (!proper_ || curve_ == SliderCurve::logarithmic) return 0.0;
  // A range across zero has its origin inside the track: -50 to 150 gives 0.25.
  if (lo_ < 0 && 0 <= hi_) return (0 - lo_) / (hi_ - lo_);
  return 0.0;
}

double SliderScale::valueAt(double fraction) const {
  if (!proper_) return lo_;
  const double t = std::clamp(finiteOr(fraction, 0.0), 0.0, 1.0);
  const double v =
      curve_ == SliderCurve::logarithmic ? lo_ * std::pow(hi_ / lo_, t) : lo_ + (hi_ - lo_) * t;
  // The exact ends, not what rounding makes of them.
  if (t == 0.0) return lo_;
  if (t == 1.0) return hi_;
  return clamp(finiteOr(v, lo_));
}

double sliderTrackLength(double width) {
  // At least 1, so a very narrow slider never causes a division by zero. A width of 112 gives a
  // track of 100, with fraction 0.5 at x = 56.
  return std::max(width - 2 * inset, 1.0);
}

double sliderPositionX(double fraction, double width) {
  return inset + fraction * sliderTrackLength(width);
}

double sliderFractionAtX(double x, double width) {
  return std::clamp((x - inset) / sliderTrackLength(width), 0.0, 1.0);
}

}  // namespace quorvale::app
