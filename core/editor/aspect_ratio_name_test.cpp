/*
 * Checks the names given at a tolerance of 0.01, then how row order and unusual tolerances decide
 * the result.
 */
#include "core/editor/aspect_ratio_name.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

// As a double this rounds up to 2^63, which is why the expected names end in 808 rather than 807.
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();

TEST(AspectRatioName, NamesAtTheInspectorsTolerance) {
  const struct {
    std::int64_t width, height;
    const char* want;
  } cases[] = {
      {1920, 1080, "16:9"},
      {1366, 768, "16:9"},
      {1080, 1920, "9:16"},
      {1080, 1350, "4:5"},
      {2560, 1600, "16:10"},
      {1080, 1080, "1:1"},
      {1998, 1080, "1.85:1"},
      {2560, 1080, "2.39:1"},  // 21:9 is 1.6 % away, 2.39:1 only 0.8 %
      {4096, 2160, "1.9:1"},   // trailing zero removed
      {3000, 1000, "3:1"},     // whole ratios as integers
      {1000, 3000, "1:3"},
      {1000, 1414, "1:1.41"},
      {1005, 1000, "1:1"},
      {1200, 1000, "1.2:1"},
      {huge, 1, "9223372036854775808:1"},
      {1, huge, "1:9223372036854775808"},
      {0, 1080, "\u2014"},
      {1080, 0, "\u2014"},
      {-1920, -1080, "\u2014"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " × " << c.height);
    EXPECT_EQ(AspectRatioName::name(c.width, c.height, 0.01), c.want);
  }
}

TEST(AspectRatioName, TheFirstRowWithinTheToleranceWins) {
  // 3:2 is about 15.6 % below 16:9, within the 20 % allowed, so the first row wins although 3:2
  // has its own row further down.
  EXPECT_EQ(AspectRatioName::name(3, 2, 0.2), "16:9");
  // At zero tolerance only an exact quotient matches.
  EXPECT_EQ(AspectRatioName::name(3, 2, 0.0), "3:2");
  // A tolerance that admits nothing leaves the computed name, even for an exact row.
  EXPECT_EQ(AspectRatioName::name(1920, 1080, std::nan("")), "1.78:1");
  // The absolute difference is never negative, so a negative tolerance fails even against an exact
  // row.
  EXPECT_EQ(AspectRatioName::name(1920, 1080, -1.0), "1.78:1");
  EXPECT_EQ(AspectRatioName::name(1920, 1080, std::numeric_limits<double>::infinity()), "16:9");
}

}  // namespace
}  // namespace quorvale
