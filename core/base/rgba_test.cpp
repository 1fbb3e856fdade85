/*
 * Checks that a colour stays in range whether it comes from a hex number, the constructor, an
 * assignment or JSON, and that encoding and decoding returns an equal colour.
 */
#include "core/base/rgba.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale {
namespace {

TEST(RGBA, ComponentsAreClampedHoweverTheyAreMade) {
  EXPECT_EQ(RGBA::fromHex(0xF5A524), RGBA(245 / 255.0, 165 / 255.0, 36 / 255.0, 1));
  EXPECT_EQ(RGBA::fromHex(0xFFF5A524), RGBA::fromHex(0xF5A524));
  EXPECT_EQ(RGBA::fromHex(0xF5A524, 2).alpha, 1.0);
  // NaN becomes the lower bound, so this colour is fully transparent.
  EXPECT_EQ(RGBA::fromHex(0xF5A524, std::nan("")).alpha, 0.0);
  EXPECT_EQ(RGBA(std::nan(""), -1, 7, 0.5), RGBA(0, 0, 1, 0.5));

  RGBA c = RGBA::white();
  // Assigning a component goes past the RGBA constructor, so this exercises the clamping in the
  // component type itself.
  c.green = 3.5;
  c.blue = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(c, RGBA(1, 1, 0, 1));
}

TEST(RGBA, JsonDefaultsAndClamps) {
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
  // A list of four numbers is not an object, so it fails rather than giving a default colour.
  EXPECT_FALSE(fromJson<RGBA>(Json::parse("[1,0,0,1]")).has_value());
  const RGBA colour(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(fromJson<RGBA>(toJson(colour)), colour);
}

}  // namespace
}  // namespace quorvale
