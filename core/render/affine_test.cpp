/*
 * Checks the affine map's composition order, rotation, inversion and vertical flip by sending
 * known points through it. Results that pass through sine, cosine or division are compared within
 * a tolerance, while quarter turns, flips and whole-number compositions must match exactly. Maps
 * without a usable inverse are listed together and must all give none.
 */
#include "core/render/affine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(Affine, ComposesInTheOrderGiven) {
  const Affine move = Affine::translation(10, 0);
  const Affine twice = Affine::scaling(2, 3);
  // First move, then scale: the move is scaled too.
  expectNear(move.then(twice).apply({1, 1}), {22, 3});
  // First scale, then move.
  expectNear(twice.then(move).apply({1, 1}), {12, 3});
  // The matrix product reads the other way round.
  EXPECT_EQ(twice * move, move.then(twice));
  EXPECT_EQ(Affine::identity().then(move), move);
}

TEST(Affine, RotatesCounterClockwiseWithExactQuarterTurns) {
  // Angles beyond one turn are reduced first: 3600090 is 10000 whole turns plus 90, and -720
  // leaves a negative zero, which still compares equal to 0.
  const struct {
    double degrees;
    Point image;  // of (1, 0)
  } cases[] = {{0, {1, 0}},    {90, {0, 1}},      {180, {-1, 0}},
               {270, {0, -1}}, {-90, {0, -1}},    {450, {0, 1}},
               {-720, {1, 0}}, {3600090, {0, 1}}, {45, {std::sqrt(0.5), std::sqrt(0.5)}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const Point p = Affine::rotation(c.degrees).apply({1, 0});
    if (std::fmod(c.degrees, 90.0) == 0.0) {
      EXPECT_EQ(p, c.image);  // exact, not merely close
    } else {
      expectNear(p, c.image);
    }
  }
  // An angle that is not finite turns nothing; a huge one stays a rotation.
  EXPECT_EQ(Affine::rotation(std::numeric_limits<double>::quiet_NaN()), Affine::identity());
  // A rotation keeps areas, so its determinant, cos² + sin², is 1 whatever angle the reduction
  // leaves.
  EXPECT_NEAR(Affine::rotation(1e300).determinant(), 1.0, 1e-12);
}

TEST(Affine, InverseUndoesTheMapAndSingularMapsHaveNone) {
  const Affine map = Affine::translation(-2000, -1500)
                         .then(Affine::scaling(-0.48, 0.48))
                         .then(Affine::rotation(-30))
                         .then(Affine::translation(960, 540));
  const std::optional<Affine> back = map.inverted();
  ASSERT_TRUE(back.has_value());
  for (Point p : {Point{0, 0}, Point{4000, 3000}, Point{123.25, -77.5}})
    expectNear(back->apply(map.apply(p)), p);
  // The negative x scale makes the determinant -0.2304; scaleFactor takes its absolute value
  // before the root, giving 0.48.
  EXPECT_NEAR(map.scaleFactor(), 0.48, 1e-12);

  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An infinite translation has determinant 1, so only the final finiteness check on the inverse
  // rejects it.
  const Affine singular[] = {
      Affine::scaling(0, 1),       Affine{0, 0, 5, 0, 0, 5},
      Affine{2, 4, 0, 1, 2, 0},  // rows in proportion
      Affine::scaling(inf, 1),     Affine::scaling(nan, 1),
      Affine::translation(inf, 0), Affine::scaling(1e-300, 1e-300),  // the inverse would overflow
  };
  for (const Affine& a : singular) {
    SCOPED_TRACE(testing::Message() << a.xx << " " << a.yy << " " << a.x0);
    EXPECT_EQ(a.inverted(), std::nullopt);
  }
}

TEST(Affine, YFlipTurnsYUpIntoRowsFromTheTop) {
  const Affine flip = Affine::yFlip(1080);
  expectNear(flip.apply({5, 0}), {5, 1080});
  expectNear(flip.apply({5, 1080}), {5, 0});
  // Each flip maps y to 1080 - y, so two of them give back y, with offset -1080 + 1080 = 0.
  EXPECT_EQ(flip.then(flip), Affine::identity());
  EXPECT_EQ((std::array<double, 6>{1, 0, 0, 0, -1, 1080}), flip.rows());
}

}  // namespace
}  // namespace quorvale
