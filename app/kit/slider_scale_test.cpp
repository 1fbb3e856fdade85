#include "app/kit/slider_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace slider_scale_test {

using namespace quorvale::app;

TEST(SliderScale, LinearAndLogarithmicMappings) {
  const SliderScale log(0.1, 10, SliderCurve::logarithmic);
  EXPECT_NEAR(log.fraction(1.0), 0.5, 1e-12);
  EXPECT_NEAR(log.valueAt(0.5), 1.0, 1e-12);
  EXPECT_EQ(log.valueAt(0), 0.1);
  EXPECT_EQ(log.valueAt(1), 10);
  EXPECT_EQ(log.originFraction(), 0);

  const SliderScale centred(-1, 1, SliderCurve::linear);
  EXPECT_EQ(centred.originFraction(), 0.5);
  EXPECT_EQ(centred.fraction(0.5), 0.75);
  EXPECT_EQ(centred.fraction(-1), 0);
  // Values outside the range sit at the nearer end.
  EXPECT_EQ(centred.fraction(7), 1);
  EXPECT_EQ(centred.fraction(-7), 0);
  EXPECT_EQ(centred.valueAt(-3), -1);
  EXPECT_EQ(centred.valueAt(3), 1);

  const SliderScale positive(2, 4, SliderCurve::linear);
  EXPECT_EQ(positive.originFraction(), 0);
}

TEST(SliderScale, TrackGeometry) {
  EXPECT_EQ(sliderTrackLength(112), 100);
  EXPECT_EQ(sliderTrackLength(12), 1);  // narrower than 13 points
  EXPECT_EQ(sliderPositionX(0.5, 112), 56);
  EXPECT_EQ(sliderFractionAtX(0, 112), 0);
  EXPECT_EQ(sliderFractionAtX(500, 112), 1);
}

// Ranges no caller should give: each acts as equal ends, and nothing that comes out is NaN or
// infinite, whatever value, fraction or step goes in.
TEST(SliderScale, ImproperRangesGiveNoNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double lo, hi;
    SliderCurve curve;
    double point;  // where both ends land
  } cases[] = {
      {1, 1, SliderCurve::linear, 1},       {3, 2, SliderCurve::linear, 3},
      {nan, 2, SliderCurve::linear, 2},     {0, inf, SliderCurve::linear, 0},
      {-inf, inf, SliderCurve::linear, 0},  {nan, nan, SliderCurve::linear, 0},
      {0, 10, SliderCurve::logarithmic, 0}, {-1, 10, SliderCurve::logarithmic, -1},
      {5, 5, SliderCurve::logarithmic, 5},  {10, 1, SliderCurve::logarithmic, 10},
  };
  const double inputs[] = {nan, inf, -inf, -1e308, 0, 0.5, 1, 1e308};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << "..." << c.hi);
    const SliderScale scale(c.lo, c.hi, c.curve);
    EXPECT_FALSE(scale.isProper());
    EXPECT_EQ(scale.lo(), c.point);
    EXPECT_EQ(scale.hi(), c.point);
    EXPECT_EQ(scale.originFraction(), 0);
    for (const double in : inputs) {
      EXPECT_EQ(scale.fraction(in), 0) << in;
      EXPECT_EQ(scale.valueAt(in), c.point) << in;
      EXPECT_EQ(scale.clamp(in), c.point) << in;
    }
  }
  // A proper range keeps NaN out too.
  const SliderScale proper(0, 1, SliderCurve::linear);
  for (const double in : inputs) {
    EXPECT_TRUE(std::isfinite(proper.fraction(in))) << in;
    EXPECT_TRUE(std::isfinite(proper.valueAt(in))) << in;
    EXPECT_TRUE(std::isfinite(proper.clamp(in))) << in;
  }
  EXPECT_EQ(proper.clamp(nan), 0);  // no value: the lower end
}

}  // namespace slider_scale_test
