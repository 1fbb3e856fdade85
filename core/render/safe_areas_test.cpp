/*
 * Checks which guides a canvas size gets, the shares and labels they carry, and how one lands in a
 * view's bounds. Kinds are compared as whole lists, so their order counts as well as their
 * presence. The text form of the kinds is checked by a round trip through their names.
 */
#include "core/render/safe_areas.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace {

using Kind = SafeAreaGuide::Kind;

std::vector<Kind> kinds(const std::vector<SafeAreaGuide>& guides) {
  std::vector<Kind> out;
  for (const SafeAreaGuide& g : guides) out.push_back(g.kind);
  return out;
}

TEST(SafeAreas, TallCanvasesAlsoGetTheInterfaceGuide) {
  const std::vector<Kind> two{Kind::action, Kind::title};
  const std::vector<Kind> three{Kind::action, Kind::title, Kind::interface};
  const struct {
    std::int64_t width, height;
    std::vector<Kind> want;
  } cases[] = {
      {1920, 1080, two},
      {1080, 1920, three},
      {1080, 1620, two},  // exactly 2:3 is not narrower
                          // than 2:3
      {1079, 1620, three},
      {0, 1920, two},
      {1080, 0, two},
      {-1080, -1920, two},
      {1, int64Max, three},
      {int64Max, 1, two},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(kinds(SafeAreas::guides(c.width, c.height)), c.want);
    // Ties the predicate to the list: it must hold exactly when a third kind is expected.
    EXPECT_EQ(SafeAreas::showsInterfaceGuide(c.width, c.height), c.want.size() == 3);
  }
}

TEST(SafeAreas, GuideRectanglesAndLabels) {
  const std::vector<SafeAreaGuide> want{
      {Kind::action, Rect((1 - 0.93) / 2, (1 - 0.93) / 2, 0.93, 0.93), "Action safe"},
      {Kind::title, Rect((1 - 0.9) / 2, (1 - 0.9) / 2, 0.9, 0.9), "Title safe"},
      {Kind::interface, Rect(0.06, 0.12, 1 - 0.06 - 0.14, 1 - 0.12 - 0.2), "App interface"},
  };
  // The expected shares repeat the arithmetic of guides() in the same order, left before right and
  // top before bottom, so both sides round alike.
  EXPECT_EQ(SafeAreas::guides(1080, 1920), want);
  EXPECT_DOUBLE_EQ(want[0].rect.x, 0.035);
  EXPECT_DOUBLE_EQ(want[2].rect.width, 0.8);
  EXPECT_DOUBLE_EQ(want[2].rect.height, 0.68);
  for (Kind kind : allCases<Kind>()) EXPECT_EQ(caseNamed<Kind>(rawValue(kind)), kind);
  EXPECT_EQ(caseNamed<Kind>("safe"), std::nullopt);
}

TEST(SafeAreas, ViewRectMapsSharesIntoTheBounds) {
  const SafeAreaGuide title = SafeAreas::guides(1920, 1080)[1];
  // The title frame's margin is 0.05, so x is 10 + 0.05 * 400 = 30 and y is 20 + 0.05 * 300 = 35.
  const Rect r = title.viewRect(Rect(10, 20, 400, 300));
  EXPECT_NEAR(r.x, 30, 1e-9);
  EXPECT_NEAR(r.y, 35, 1e-9);
  EXPECT_NEAR(r.width, 360, 1e-9);
  EXPECT_NEAR(r.height, 270, 1e-9);
  // Bounds with a negative or NaN side map to a zero-sized guide, never a negative one.
  const Rect odd = title.viewRect(Rect(10, 20, -400, std::nan("")));
  EXPECT_EQ(odd.width, 0);
  EXPECT_EQ(odd.height, 0);
  // A zero width adds nothing to the origin, so x stays at the 10 of the bounds.
  EXPECT_EQ(odd.x, 10);
}

}  // namespace
}  // namespace quorvale
