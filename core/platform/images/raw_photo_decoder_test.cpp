/*
 * Checks the size arithmetic alone, with no RAW data: a table of sides and boxes goes through
 * `fittedSides`, and each result is compared whole.
 */
#include "core/platform/images/raw_photo_decoder.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(FittedSides, ScalesTheLongerSideToTheBoxKeepingTheShape) {
  const struct {
    // In the first row 192 becomes 192 * 100 / 256 = 75; in the fifth, 3 * 10 / 1000 = 0.03 is
    // raised to 1.
    std::int64_t width, height, maxSide;
    FittedSides want;
  } cases[] = {
      {256, 192, 100, {100, 75}},    {192, 256, 100, {75, 100}}, {6000, 4000, 3000, {3000, 2000}},
      {1001, 1000, 500, {500, 500}},                             // 499.5 rounds away from zero
      {3, 1000, 10, {1, 10}},                                    // never below one pixel
      {256, 192, 256, {256, 192}},                               // fits already
      {256, 192, 1000, {256, 192}},  {256, 192, 0, {256, 192}},  // full size
      {256, 192, -1, {256, 192}},
  };
  for (const auto& c : cases) {
    // A failed expectation doesn't end the loop, so the message names the row's inputs.
    EXPECT_EQ(fittedSides(c.width, c.height, c.maxSide), c.want)
        << c.width << " x " << c.height << " in " << c.maxSide;
  }
}

}  // namespace
}  // namespace quorvale
