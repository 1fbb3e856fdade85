/*
 * Drives the rate functions through runs of presses and single steps from odd starting rates, then
 * compares labels with exact text. Zeros of both signs, NaN and infinities appear because the
 * rules must give a usable rate or label for them too.
 */
#include "core/timeline/shuttle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorvale {
namespace shuttle_test {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Each result becomes the input of the next press. The starting rate is not recorded, so count
// presses give count rates.
std::vector<double> presses(double (*key)(double), double from, int count) {
  std::vector<double> rates;
  for (double r = from; count-- > 0;) rates.push_back(r = key(r));
  return rates;
}

TEST(Shuttle, RepeatedPressesDoubleUpToTheLimit) {
  EXPECT_EQ(presses(Shuttle::nextForward, 0, 5), (std::vector<double>{1, 2, 4, 8, 8}));
  EXPECT_EQ(presses(Shuttle::nextReverse, 0, 5), (std::vector<double>{-1, -2, -4, -8, -8}));
}

TEST(Shuttle, PressingTheOtherDirectionStartsAtNormalSpeed) {
  const struct {
    double rate;
    double forward;
    double reverse;
  } cases[] = {
      {-4, 1, -8},   {8, 8, -1},   {2, 4, -1},   {-8, 1, -8},   {0.5, 1, -1},
      {-0.5, 1, -1}, {nan, 1, -1}, {inf, 8, -1}, {-inf, 1, -8}, {-0.0, 1, -1},
  };
  // From -4, forward restarts at 1 while reverse doubles to -8; infinity forward is capped at 8.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(Shuttle::nextForward(c.rate), c.forward);
    EXPECT_EQ(Shuttle::nextReverse(c.rate), c.reverse);
  }
}

TEST(Shuttle, Labels) {
  const struct {
    double rate;
    const char* want;
  } cases[] = {
      {1, "1\u00D7"},        {-1, "\u22121\u00D7"}, {0.5, "0.5\u00D7"},         {8, "8\u00D7"},
      {-4, "\u22124\u00D7"}, {1.5, "1.5\u00D7"},    {-0.25, "\u22120.2\u00D7"}, {0, "0\u00D7"},
      {-0.0, "0\u00D7"},     {nan, "0\u00D7"},      {-inf, "0\u00D7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(Shuttle::label(c.rate), c.want);
  }
  // Whole rates far beyond any integer type print in full, with no cast in between.
  EXPECT_EQ(Shuttle::label(1e20), "100000000000000000000\u00D7");
}

}  // namespace shuttle_test
}  // namespace quorvale
