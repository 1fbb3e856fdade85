/*
 * Pins the limits of the colour numbers, what counts as changing nothing, the JSON rules and the
 * table of looks. The expected values are written out as literals, so a change to a bound, a
 * default or a case name fails here.
 */
#include "core/model/color_adjust.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale {
namespace {

TEST(ColorAdjust, NumbersAreClampedWithNaNGivingTheLowerBound) {
  // 5 falls to 3 and −4 rises to −1. The NaN gives saturation −1, which is greyscale and not the
  // neutral 0.
  ColorAdjust a{5, -4, std::nan(""), Look::mono};
  EXPECT_EQ(a.exposure, 3.0);
  EXPECT_EQ(a.contrast, -1.0);
  EXPECT_EQ(a.saturation, -1.0);
  a.exposure = std::nan("");
  EXPECT_EQ(a.exposure, -3.0);
  a.saturation = 2;
  EXPECT_EQ(a.saturation, 1.0);
  a.contrast = 0.25;
  EXPECT_EQ(a.contrast, 0.25);
}

TEST(ColorAdjust, IdentityNeedsNeutralNumbersAndNoLook) {
  EXPECT_TRUE(ColorAdjust::neutral().isIdentity());
  // The look alone is enough to make an adjustment count as a change, even with all three numbers
  // at 0.
  EXPECT_FALSE((ColorAdjust{.look = Look::sepia}).isIdentity());
  EXPECT_FALSE((ColorAdjust{.exposure = 0.1}).isIdentity());
  EXPECT_FALSE((ColorAdjust{.saturation = -1}).isIdentity());
}

TEST(ColorAdjust, JsonDefaultsAndClamps) {
  // The wanted values are positional: exposure, contrast, saturation, look. A number for the look
  // or text for the exposure falls back to neutral, while the valid keys beside it are still read.
  const struct {
    const char* json;
    ColorAdjust want;
  } cases[] = {
      {R"({})", ColorAdjust::neutral()},
      {R"({"exposure":5,"contrast":-4})", {3, -1, 0, Look::none}},
      {R"({"exposure":"1","saturation":0.5,"look":"noir"})", {0, 0, 0.5, Look::noir}},
      {R"({"look":"Sepia"})", ColorAdjust::neutral()},
      {R"({"look":4,"contrast":0.3})", {0, 0.3, 0, Look::none}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<ColorAdjust>(Json::parse(c.json)), c.want);
  }
  EXPECT_FALSE(fromJson<ColorAdjust>(Json::parse("0")).has_value());

  const ColorAdjust a{-1.5, 0.25, -0.75, Look::transfer};
  EXPECT_EQ(
      toJson(a),
      Json::parse(R"({"exposure":-1.5,"contrast":0.25,"saturation":-0.75,"look":"transfer"})"));
  EXPECT_EQ(fromJson<ColorAdjust>(toJson(a)), a);
}

TEST(Look, CasesAndTitles) {
  const auto looks = allCases<Look>();
  ASSERT_EQ(looks.size(), 10u);
  EXPECT_EQ(looks.front(), Look::none);
  EXPECT_EQ(looks.back(), Look::tonal);
  EXPECT_EQ(title(Look::none), "None");
  EXPECT_EQ(title(Look::process), "Process");
  // Every other title is its case name with a capital first letter.
  for (Look look : looks) {
    if (look == Look::none) continue;
    std::string name(rawValue(look));
    // Moves an ASCII lower-case first letter to upper case, so "mono" becomes "Mono". This relies
    // on case names starting with a letter from a to z.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    EXPECT_EQ(title(look), name);
  }
  // An unknown name yields the fallback look and not an error.
  EXPECT_EQ(fromRawValue<Look>("vivid"), Look::none);
}

}  // namespace
}  // namespace quorvale
