/*
 * Checks that a transform's numbers stay finite and in range whether they come from construction,
 * assignment or JSON, then pins the neutral value and the written form. The tests are independent
 * and share only a constant for infinity.
 */
#include "core/model/clip_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ClipTransform, NumbersStayInRangeAndFiniteHoweverTheyAreSet) {
  // The values follow the declaration order. A scale of 0 rises to the minimum 0.05, while NaN and
  // both infinities become 0 in the `Finite` fields.
  ClipTransform t{0.0, std::nan(""), inf, -inf, true, false};
  EXPECT_EQ(t.scale, 0.05);
  EXPECT_EQ(t.offsetX, 0.0);
  EXPECT_EQ(t.offsetY, 0.0);
  EXPECT_EQ(t.rotationDegrees, 0.0);
  EXPECT_TRUE(t.flipHorizontal);

  t.scale = 25;
  EXPECT_EQ(t.scale, 20.0);
  // NaN goes to the lower bound, neither to the default 1 nor to the 20 held before.
  t.scale = std::nan("");
  EXPECT_EQ(t.scale, 0.05);
  t.scale = 1.5;
  EXPECT_EQ(t.scale, 1.5);
  t.rotationDegrees = 725;  // angles are not wrapped
  EXPECT_EQ(t.rotationDegrees, 725.0);
  t.offsetX = std::nan("");
  EXPECT_EQ(t.offsetX, 0.0);
  // Whatever came in, the value can be written.
  EXPECT_NO_THROW((void)toJson(t).dump());
}

TEST(ClipTransform, IdentityIsTheDefaultAndAnyChangeLeavesIt) {
  EXPECT_TRUE(ClipTransform::identity().isIdentity());
  EXPECT_EQ(ClipTransform{}, ClipTransform::identity());
  // Each entry changes a single field, so a field forgotten in `isIdentity` or in equality fails
  // on its own entry.
  const ClipTransform changed[] = {
      {.scale = 1.01},         {.offsetX = 0.1},         {.offsetY = -0.1},
      {.rotationDegrees = 90}, {.flipHorizontal = true}, {.flipVertical = true},
  };
  for (const auto& t : changed) {
    EXPECT_FALSE(t.isIdentity());
    EXPECT_NE(t, ClipTransform::identity());
  }
}

TEST(ClipTransform, JsonDefaultsAndClamps) {
  // A number out of range is clamped, but a value of the wrong type is not converted: the text "2"
  // leaves the scale at 1, and a flip given as 1 stays false.
  const struct {
    const char* json;
    ClipTransform want;
  } cases[] = {
      {R"({})", ClipTransform::identity()},
      {R"({"scale":0})", {.scale = 0.05}},
      {R"({"scale":100,"offsetX":-0.25,"offsetY":2})",
       {.scale = 20, .offsetX = -0.25, .offsetY = 2}},
      {R"({"scale":"2","offsetX":true,"rotationDegrees":"90","flipVertical":1})", {}},
      {R"({"rotationDegrees":-450,"flipHorizontal":true})",
       {.rotationDegrees = -450, .flipHorizontal = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<ClipTransform>(Json::parse(c.json)), c.want);
  }
  EXPECT_FALSE(fromJson<ClipTransform>(Json::parse("[1,0,0]")).has_value());

  // All fields but `flipHorizontal` differ from their defaults, so a key lost in either direction
  // shows up.
  const ClipTransform t{2.5, 0.1, -0.2, 33, false, true};
  EXPECT_EQ(toJson(t), Json::parse(R"({"scale":2.5,"offsetX":0.1,"offsetY":-0.2,
      "rotationDegrees":33,"flipHorizontal":false,"flipVertical":true})"));
  EXPECT_EQ(fromJson<ClipTransform>(toJson(t)), t);
}

}  // namespace
}  // namespace quorvale
