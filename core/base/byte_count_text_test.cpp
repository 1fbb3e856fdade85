/*
 * Checks the text for counts from zero to the largest 64-bit value, with one negative.
 */
#include "core/base/byte_count_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quorvale {
namespace {

TEST(ByteCountText, DecimalUnitsWithTheirOwnPrecision) {
  const struct {
    std::int64_t bytes;
    const char* want;
  } cases[] = {
      {0, "Zero KB"},
      {1, "1 byte"},
      {999, "999 bytes"},
      {1000, "1 KB"},
      {1499, "1 KB"},
      {840'400, "840 KB"},
      {999'600, "1 MB"},
      {12'400'000, "12.4 MB"},
      {12'449'999, "12.4 MB"},
      {2'000'000, "2 MB"},
      {999'960'000, "1 GB"},
      {1'234'567'890, "1.23 GB"},
      {2'500'000'000'000, "2.5 TB"},
      {-12'400'000, "-12.4 MB"},
      {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byteCountText(c.bytes), c.want) << c.bytes;
  }
}

}  // namespace
}  // namespace quorvale
