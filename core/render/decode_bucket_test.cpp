#include "core/render/decode_bucket.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace decode_bucket_test {

TEST(DecodeBucket, HalvesTheRecordedSizeOrClimbsTheLadder) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::int64_t longerSide;
    double target;
    std::int64_t want;
  } cases[] = {
      {6000, 1920, 3000},
      {4000, 160, 250},
      {6000, 400, 750},
      {6000, 160, 188},  // 187.5 rounds up
      {200, 160, 0},     // the first halving is below 128: full size
      {1000, 2000, 0},   // the photo is smaller than the target
      {255, 1, 128},
      {254, 1, 0},
      {1000000, 1, 245},     // the 12th halving; the 13th, 123, is too small
      {1 << 30, 1, 16384},   // never more than 16 halvings
      {3842, 1920.2, 1921},  // the target is raised to a whole number first
      {3840, 1920.2, 0},
      {6000, 0, 188},  // targets below 1 count as 1
      {6000, -500, 188},
      {6000, nan, 0},  // a target that is not finite asks for the largest size
      {6000, inf, 0},
      {int64Max, 1e300, 0},
      {int64Max, 1, (int64Max >> 16) + 1},
      // No recorded size: the ladder.
      {0, 400, 512},
      {-1, 1, 256},
      {0, 256, 256},
      {0, 256.5, 512},
      {0, 8192, 8192},
      {0, 8193, 0},
      {0, nan, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "m " << c.longerSide << ", t " << c.target);
    EXPECT_EQ(decodeBucket(c.longerSide, c.target), c.want);
  }
}

TEST(DecodeBucket, AnExportDecodesAtTheSizeItDraws) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::int64_t longerSide;
    double target;
    std::int64_t want;
  } cases[] = {
      {6000, 1620, 1620},                      // fitted into 1080p
      {6000, 1620.2, 1621}, {6000, 100, 128},  // never below the smallest decode
      {6000, 5999.5, 0},                       // the whole photo is drawn
      {6000, 9000, 0},      {100, 50, 0},      // smaller than the smallest decode: full size
      {6000, inf, 0},       {0, 1620, 2048},   // no recorded size: the ladder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "m " << c.longerSide << ", t " << c.target);
    EXPECT_EQ(drawnDecodeSize(c.longerSide, c.target), c.want);
  }
}

}  // namespace decode_bucket_test
}  // namespace quorvale
