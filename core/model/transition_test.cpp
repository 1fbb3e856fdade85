/*
 * Checks the list of transition kinds, the minimum length and the JSON form, with most of the
 * weight on how malformed input falls back key by key.
 */
#include "core/model/transition.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(Transition, KindsTitlesAndDirections) {
  using K = TransitionKind;
  // The comparison includes the order, so moving a kind within EnumCases fails here.
  EXPECT_EQ(allCases<K>(), (std::array{K::crossDissolve, K::dipToBlack, K::dipToWhite, K::push,
                                       K::wipe, K::zoom}));
  EXPECT_EQ(title(K::crossDissolve), "Cross Dissolve");
  EXPECT_EQ(title(K::dipToBlack), "Dip to Black");
  EXPECT_EQ(title(K::dipToWhite), "Dip to White");
  EXPECT_EQ(title(K::zoom), "Zoom");
  for (K kind : allCases<K>()) EXPECT_EQ(usesDirection(kind), kind == K::push || kind == K::wipe);
}

TEST(Transition, LengthIsAtLeastOneFrame) {
  // The limit holds at construction (0 becomes 1) and at assignment (-5 becomes 1), so callers
  // need no check of their own.
  Transition t{TransitionKind::wipe, 0, Direction::up};
  EXPECT_EQ(t.durationFrames, 1);
  t.durationFrames = -5;
  EXPECT_EQ(t.durationFrames, 1);
  t.durationFrames = 48;
  EXPECT_EQ(t.durationFrames, 48);
  EXPECT_EQ(Transition{}, (Transition{TransitionKind::crossDissolve, 15, Direction::left}));
}

TEST(Transition, JsonDefaultsAndFallbacks) {
  using K = TransitionKind;
  // One bad key does not spoil its neighbours: "20" falls back to 15 while wipe and down are kept.
  // A fraction such as 12.5 is refused rather than rounded, but 30.0 counts as the whole number
  // 30.
  const struct {
    const char* json;
    Transition want;
  } cases[] = {
      {R"({})", {K::crossDissolve, 15, Direction::left}},
      {R"({"kind":"push"})", {K::push, 15, Direction::left}},
      {R"({"kind":"push","durationFrames":0})", {K::push, 1, Direction::left}},
      {R"({"kind":"slide","durationFrames":12.5,"direction":"sideways"})",
       {K::crossDissolve, 15, Direction::left}},
      {R"({"kind":"wipe","durationFrames":"20","direction":"down"})",
       {K::wipe, 15, Direction::down}},
      {R"({"kind":true,"durationFrames":30.0,"direction":2})",
       {K::crossDissolve, 30, Direction::left}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(fromJson<Transition>(Json::parse(c.json)), c.want);
  }
  // Only a value that is not an object fails as a whole.
  EXPECT_FALSE(fromJson<Transition>(Json::parse(R"(["push"])")).has_value());

  // A kind without a direction still keeps and writes the stored one.
  const Transition zoom{K::zoom, 10, Direction::right};
  EXPECT_EQ(toJson(zoom),
            Json::parse(R"({"kind":"zoom","durationFrames":10,"direction":"right"})"));
  EXPECT_EQ(fromJson<Transition>(toJson(zoom)), zoom);
}

}  // namespace
}  // namespace quorvale
