/*
 * Tests colours and the backgrounds built on them, chiefly what happens to values outside their
 * range. RGBA brings each component into 0 to 1 whether it comes from a constructor, a hex number,
 * an assignment or JSON, and Background reads its colour or blur with similar tolerance. Both
 * refuse JSON that is not an object.
 */
#include "core/model/rgba.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/model/background.hpp"

namespace quorvale {
namespace {

TEST(RGBA, ComponentsAreClampedHoweverTheyAreMade) {
  // The hex digits split into pairs: F5 is 245, A5 is 165 and 24 is 36, each divided by 255.
  EXPECT_EQ(RGBA::fromHex(0xF5A524), RGBA(245 / 255.0, 165 / 255.0, 36 / 255.0, 1));
  // Bits above the lowest 24 are ignored; a leading FF is not taken as alpha, which has its own
  // argument.
  EXPECT_EQ(RGBA::fromHex(0xFFF5A524), RGBA::fromHex(0xF5A524));
  EXPECT_EQ(RGBA::fromHex(0xF5A524, 2).alpha, 1.0);
  // NaN becomes 0 and not 1, so a broken alpha gives a transparent colour.
  EXPECT_EQ(RGBA::fromHex(0xF5A524, std::nan("")).alpha, 0.0);
  EXPECT_EQ(RGBA(std::nan(""), -1, 7, 0.5), RGBA(0, 0, 1, 0.5));

  RGBA c = RGBA::white();
  // Plain assignment to a member clamps too: 3.5 becomes 1 and minus infinity becomes 0.
  c.green = 3.5;
  c.blue = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(c, RGBA(1, 1, 0, 1));
}

TEST(RGBA, JsonDefaultsAndClamps) {
  // A missing or wrongly typed component takes its default, 0 for the colours and 1 for alpha, and
  // text such as "1" is not converted. Numbers out of range are clamped instead.
  const struct {
    const char* json;
    RGBA want;
  } cases[] = {
      {R"({"red":2})", RGBA(1, 0, 0, 1)},
      {R"({"red":0.5,"green":0.25,"blue":1,"alpha":0})", RGBA(0.5, 0.25, 1, 0)},
      {R"({"red":"1","green":true,"blue":null,"alpha":[1]})", RGBA(0, 0, 0, 1)},
      {R"({"red":-3,"alpha":9})", RGBA(0, 0, 0, 1)},
      {R"({})", RGBA::black()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<RGBA>(Json::parse(c.json)), c.want);
  }
  EXPECT_FALSE(fromJson<RGBA>(Json::parse("[1,0,0,1]")).has_value());
  const RGBA colour(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(fromJson<RGBA>(toJson(colour)), colour);
}

TEST(Background, JsonReading) {
  // Only the exact text "blur" selects a blur, whose radius stops at 0.25. Any other kind, or
  // none, is read as a colour, and without a colour that means black.
  const struct {
    const char* json;
    Background want;
  } cases[] = {
      {R"({"kind":"blur"})", Background::blur(0.05, 0.35)},
      {R"({"kind":"blur","radius":0.9,"dim":-1})", Background::blur(0.25, 0)},
      {R"({"kind":"gradient"})", Background::black()},
      {R"({"kind":"gradient","color":{"red":1}})", Background::color(RGBA(1, 0, 0))},
      {R"({"color":{"green":1}})", Background::color(RGBA(0, 1, 0))},
      {R"({"kind":7,"radius":0.1})", Background::black()},
      {R"({"kind":"Blur"})", Background::black()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<Background>(Json::parse(c.json)), c.want);
  }
  EXPECT_FALSE(fromJson<Background>(Json::parse(R"("blur")")).has_value());
}

TEST(Background, RoundTripsAndHashesByCaseAndValue) {
  for (const Background& b : {Background::black(), Background::defaultBlur(),
                              Background::color(RGBA(0.2, 0.4, 0.6, 0.8)), Background::blur(0.1, 0.9)}) {
    EXPECT_EQ(fromJson<Background>(toJson(b)), b);
  }
  EXPECT_EQ(toJson(Background::defaultBlur()), Json::parse(R"({"kind":"blur","radius":0.05,"dim":0.35})"));
  EXPECT_NE(Background::black(), Background::defaultBlur());
  EXPECT_EQ(std::hash<Background>{}(Background::blur(0.1, 0.2)),
            std::hash<Background>{}(Background::blur(0.1, 0.2)));
  // Unequal values may share a hash in general; these two backgrounds are expected not to.
  EXPECT_NE(std::hash<Background>{}(Background::black()), std::hash<Background>{}(Background::color(RGBA::white())));
}

}  // namespace
}  // namespace quorvale
