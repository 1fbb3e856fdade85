/*
 * Checks PixelSize with tables of sizes and JSON texts plus single expectations: the rounding and
 * limits of scaling, the measures, and the strictness of decoding. A scoped trace in each loop
 * makes a failure name its row.
 */
#include "core/base/pixel_size.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

constexpr auto maxInt = std::numeric_limits<std::int64_t>::max();

TEST(PixelSize, Scaled) {
  // A negative factor ends at the floor of 2, while 1e300 reaches the largest even 64-bit value.
  const struct {
    PixelSize size;
    double factor;
    PixelSize want;
  } cases[] = {
      {{1920, 1080}, 0.5, {960, 540}},
      {{1001, 1001}, 1, {1002, 1002}},  // 500.5 rounds away from zero
      {{3, 3}, 0.1, {2, 2}},
      {{3, 3}, std::nan(""), {2, 2}},
      {{1920, 1080}, -1, {2, 2}},
      {{1920, 1080}, 1e300, {maxInt - 1, maxInt - 1}},
      {{1920, 1080}, std::numeric_limits<double>::infinity(), {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(c.size.scaled(c.factor), c.want);
  }
  // 7 halves to 3.5, rounds to 4 and doubles to 8; 5.9 halves to 2.95, rounds to 3 and doubles to
  // 6.
  EXPECT_EQ(PixelSize::evenSide(7), 8);
  EXPECT_EQ(PixelSize::evenSide(5.9), 6);
  EXPECT_EQ(PixelSize::evenSide(0), 2);
}

TEST(PixelSize, Measures) {
  EXPECT_EQ((PixelSize{1920, 1080}).description(), "1920\u00D71080");
  EXPECT_EQ((PixelSize{12345678, 9}).description(), "12345678\u00D79");
  EXPECT_DOUBLE_EQ((PixelSize{1920, 1080}).aspect(), 16.0 / 9.0);
  EXPECT_DOUBLE_EQ((PixelSize{1920, 0}).aspect(), 1.0);
  EXPECT_EQ((PixelSize{1080, 1920}).longestSide(), 1920);
  EXPECT_EQ((PixelSize{1920, 1080}).pixelCount(), 2073600);
  EXPECT_EQ((PixelSize{maxInt, 3}).pixelCount(), maxInt);
  // A negative side saturates the product at the lower limit instead.
  EXPECT_EQ((PixelSize{maxInt, -3}).pixelCount(), std::numeric_limits<std::int64_t>::min());
}

TEST(PixelSize, JsonNeedsBothSides) {
  EXPECT_EQ(toJson(PixelSize{1920, 1080}), Json::parse(R"({"width":1920,"height":1080})"));
  EXPECT_EQ(fromJson<PixelSize>(Json::parse(R"({"width":640,"height":480})")),
            (PixelSize{640, 480}));
  // A side must be a JSON integer: text, a fraction or null fails just like an absent key.
  for (const char* broken : {R"({"width":640})", R"({"height":480})",
                             R"({"width":"640","height":480})", R"({"width":640.5,"height":480})",
                             R"({"width":640,"height":null})", R"([640,480])", R"("640x480")"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(fromJson<PixelSize>(Json::parse(broken)).has_value());
  }
}

}  // namespace
}  // namespace quorvale
