#pragma once

// The mapping between a slider's track and its values, linear or logarithmic. A range the
// caller should never give (ends equal, reversed or not finite; a logarithmic range that does
// not lie above zero) acts as a range whose ends are equal, so no NaN or infinity comes out.

namespace quorvale::app {

enum class SliderCurve { linear, logarithmic };

class SliderScale {
 public:
  SliderScale(double lo, double hi, SliderCurve curve);

  // Whether the range was one the slider can map.
  bool isProper() const { return proper_; }
  double lo() const { return lo_; }
  double hi() const { return hi_; }

  // `value` limited to the range; NaN counts as no value (the lower end).
  double clamp(double value) const;
  // Where the thumb of `value` sits along the track, 0...1.
  double fraction(double value) const;
  // Where the fill starts: the zero of a linear range that spans it, else 0.
  double originFraction() const;
  // The value at a track fraction (limited to 0...1).
  double valueAt(double fraction) const;

 private:
  double lo_;
  double hi_;
  SliderCurve curve_;
  bool proper_;
};

// Track geometry along the slider's width: a track inset 6 points at both ends, at least 1 long.
double sliderTrackLength(double width);
double sliderPositionX(double fraction, double width);
double sliderFractionAtX(double x, double width);

}  // namespace quorvale::app
