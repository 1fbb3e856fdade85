#include "core/base/numeric.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace {

TEST(Numeric, TruncationDropsTheFractionAndSaturates) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {15951359.999999998, 15951359},  // never rounds up
      {2.5, 2},
      {-2.5, -2},  // toward zero
      {-0.9, 0},
      {nan, 0},
      {9223372036854775808.0, int64Max},             // 2^63: the first value that does not fit
      {9223372036854774784.0, 9223372036854774784},  // the largest double below it
      {inf, int64Max},
      {-9223372036854775808.0, int64Min},
      {-inf, int64Min},
  };
  for (const Case& c : cases) EXPECT_EQ(truncatedToInt64(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace quorvale
