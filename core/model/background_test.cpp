/*
 * Pins how backgrounds are read from JSON: bad or missing parts give a usable background, only a
 * value that is not an object fails, and equality and hashing follow both the case and its
 * numbers.
 */
#include "core/model/background.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// Blur values are clamped: radius 0.9 reads as 0.25 and dim -1 as 0. With kind "gradient" or no
// kind, a readable color decides; otherwise the result is black.
TEST(Background, JsonReading) {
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
  // A bare string is not an object, so this is an error and not the black fallback.
  EXPECT_FALSE(fromJson<Background>(Json::parse(R"("blur")")).has_value());
}

TEST(Background, RoundTripsAndHashesByCaseAndValue) {
  for (const Background& b :
       {Background::black(), Background::defaultBlur(), Background::color(RGBA(0.2, 0.4, 0.6, 0.8)),
        Background::blur(0.1, 0.9)}) {
    EXPECT_EQ(fromJson<Background>(toJson(b)), b);
  }
  EXPECT_EQ(toJson(Background::defaultBlur()),
            Json::parse(R"({"kind":"blur","radius":0.05,"dim":0.35})"));
  EXPECT_NE(Background::black(), Background::defaultBlur());
  EXPECT_EQ(std::hash<Background>{}(Background::blur(0.1, 0.2)),
            std::hash<Background>{}(Background::blur(0.1, 0.2)));
  EXPECT_NE(std::hash<Background>{}(Background::black()),
            std::hash<Background>{}(Background::color(RGBA::white())));
}

}  // namespace
}  // namespace quorvale
