/*
 * Checks that a caption's size stays in range however it is set, and that reading JSON repairs bad
 * keys one at a time yet refuses a value that is not an object.
 */
#include "core/model/caption.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale {
namespace {

TEST(Caption, SizeIsClampedOnEveryAssignment) {
  Caption c{.text = "Hello", .size = 1};
  EXPECT_EQ(c.size, 0.3);
  // NaN lands on the lower bound, not on the default of 0.05.
  c.size = std::nan("");
  EXPECT_EQ(c.size, 0.01);
  c.size = 0.001;
  EXPECT_EQ(c.size, 0.01);
  c.size = 0.12;
  EXPECT_EQ(c.size, 0.12);
}

TEST(Caption, JsonDefaultsAndClamps) {
  const Caption defaults{"", OverlayPosition::bottom, 0.05, RGBA::white(), true};
  EXPECT_EQ(Caption{}, defaults);
  // "middle" is no position, so that key falls back to bottom while "Day 1" is kept.
  const struct {
    const char* json;
    Caption want;
  } cases[] = {
      {R"({})", defaults},
      {R"({"backing":false})", {.backing = false}},
      {R"({"size":1})", {.size = 0.3}},
      {R"({"position":"middle","text":"Day 1"})", {.text = "Day 1"}},
      {R"({"position":"topLeft","color":{"red":1,"green":0,"blue":0}})",
       {.position = OverlayPosition::topLeft, .color = RGBA(1, 0, 0, 1)}},
      {R"({"text":7,"position":0,"size":"big","color":"red","backing":"no"})", defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<Caption>(Json::parse(c.json)), c.want);
  }
  EXPECT_FALSE(fromJson<Caption>(Json::parse(R"("Hello")")).has_value());

  const Caption c{"Ünïcode \"quoted\" / slash", OverlayPosition::topRight, 0.08,
                  RGBA(0.5, 0.25, 0, 0.75), false};
  const Json json = toJson(c);
  EXPECT_EQ(json.size(), 5u);
  // Going through text, not just the Json value, also exercises quote escaping and non-ASCII
  // letters.
  EXPECT_EQ(fromJson<Caption>(Json::parse(json.dump())), c);
}

}  // namespace
}  // namespace quorvale
