/*
 * Tests the easing curves, the enum tables with their fallbacks, and the Motion value with its
 * JSON form. The common rule is that bad input never stops a clip from loading its motion: numbers
 * are brought into range and unknown names take the fallback of their enum.
 */
#include "core/model/motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace motion_test {

TEST(Easing, CurvesAtKnownPointsAndOutsideTheRange) {
  // At a quarter, easeOut gives 1 - 0.75 * 0.75 = 0.4375 and easeInOut gives 0.0625 * 2.5 =
  // 0.15625.
  const struct {
    Easing easing;
    double quarter;
    double half;
  } cases[] = {
      {Easing::linear, 0.25, 0.5},
      {Easing::easeIn, 0.0625, 0.25},
      {Easing::easeOut, 0.4375, 0.75},
      {Easing::easeInOut, 0.15625, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.easing));
    EXPECT_DOUBLE_EQ(apply(c.easing, 0.25), c.quarter);
    EXPECT_DOUBLE_EQ(apply(c.easing, 0.5), c.half);
    // The ends are compared exactly, as each curve must start at 0 and finish at 1 with no
    // rounding left over.
    EXPECT_EQ(apply(c.easing, 0.0), 0.0);
    EXPECT_EQ(apply(c.easing, 1.0), 1.0);
    EXPECT_EQ(apply(c.easing, 1.7), 1.0);
    EXPECT_EQ(apply(c.easing, -2.0), 0.0);
    EXPECT_EQ(apply(c.easing, std::nan("")), 0.0);
    EXPECT_EQ(apply(c.easing, std::numeric_limits<double>::infinity()), 1.0);
  }
}

TEST(MotionPreset, ListsTitlesAndFallbacks) {
  using P = MotionPreset;
  // The order counts as well as the content, because std::array compares element by element.
  EXPECT_EQ(allCases<P>(), (std::array{P::none, P::zoomIn, P::zoomOut, P::panLeft, P::panRight,
                                       P::panUp, P::panDown}));
  // Pan right comes before pan left in the alternating cycle.
  EXPECT_EQ(alternateCycle(), (std::array{P::zoomIn, P::zoomOut, P::panRight, P::panLeft}));
  EXPECT_EQ(movingPresets(),
            (std::array{P::zoomIn, P::zoomOut, P::panLeft, P::panRight, P::panUp, P::panDown}));
  EXPECT_EQ(title(P::none), "None");
  EXPECT_EQ(title(P::zoomIn), "Zoom In");
  EXPECT_EQ(title(P::panDown), "Pan Down");
  EXPECT_EQ(rawValue(Easing::easeInOut), "easeInOut");

  // Names are matched by case, so "ZoomIn" is unknown and becomes none.
  EXPECT_EQ(fromRawValue<P>("ZoomIn"), P::none);
  // The fallback of Easing is its last case, so an unknown curve does not turn into linear.
  EXPECT_EQ(fromRawValue<Easing>("bounce"), Easing::easeInOut);
  EXPECT_EQ(fromRawValue<Easing>("linear"), Easing::linear);
  EXPECT_EQ(allCases<MotionStyle>(),
            (std::array{MotionStyle::none, MotionStyle::alternate, MotionStyle::random}));
  EXPECT_EQ(fromRawValue<MotionStyle>("shuffle"), MotionStyle::none);
}

// Covers construction and later assignment, since either could bring in a value out of range. NaN
// becomes 0, which also makes the motion inactive although its preset is still zoomIn.
TEST(Motion, AmountIsClampedOnEveryAssignment) {
  Motion m{MotionPreset::zoomIn, 3.0, Easing::linear};
  EXPECT_EQ(m.amount, 1.0);
  m.amount = std::nan("");
  EXPECT_EQ(m.amount, 0.0);
  EXPECT_FALSE(m.isActive());  // a preset with no strength does not move
  m.amount = -1;
  EXPECT_EQ(m.amount, 0.0);
  m.amount = 0.2;
  EXPECT_TRUE(m.isActive());
  EXPECT_FALSE(Motion::none().isActive());
  // none() still carries amount 0.5, so choosing a preset on it is enough to make it active.
  EXPECT_EQ(Motion::none(), (Motion{MotionPreset::none, 0.5, Easing::easeInOut}));
}

TEST(Motion, JsonDefaultsAndFallbacks) {
  // The third and fourth cases equal none() because each field falls back by itself. In the last
  // one the amount is readable, so -0.5 is raised to 0 instead of taking the default 0.5.
  const struct {
    const char* json;
    Motion want;
  } cases[] = {
      {R"({})", Motion::none()},
      {R"({"preset":"panUp","amount":0.75,"easing":"easeOut"})",
       {MotionPreset::panUp, 0.75, Easing::easeOut}},
      {R"({"preset":"spin","easing":"bounce"})", Motion::none()},
      {R"({"preset":3,"amount":"big","easing":null})", Motion::none()},
      {R"({"preset":"zoomOut","amount":7})", {MotionPreset::zoomOut, 1.0, Easing::easeInOut}},
      {R"({"amount":-0.5,"easing":"linear"})", {MotionPreset::none, 0.0, Easing::linear}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<Motion>(Json::parse(c.json)), c.want);
  }
  // A bare preset name is not an object, so it fails rather than being read as a motion.
  EXPECT_FALSE(fromJson<Motion>(Json::parse(R"("zoomIn")")).has_value());

  const Motion m{MotionPreset::panLeft, 0.3, Easing::easeIn};
  // 0.3 has no exact binary form, but the literal and the parsed text round to the same double, so
  // exact equality holds.
  EXPECT_EQ(toJson(m), Json::parse(R"({"preset":"panLeft","amount":0.3,"easing":"easeIn"})"));
  EXPECT_EQ(fromJson<Motion>(toJson(m)), m);
}

}  // namespace motion_test
}  // namespace quorvale
