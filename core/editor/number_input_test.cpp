#include "core/editor/number_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace number_input_test {

TEST(NumberInput, ParsesTypedNumbers) {
  const struct {
    std::string_view text;
    std::optional<double> want;
  } cases[] = {
      {" 30 FPS ", 30},
      {"2,5s", 2.5},
      {"\u221212\u00B0", -12},
      {"+1.5x", 1.5},
      {"50%", 50},
      {"1e3", 1000},
      {"12 px", 12},
      {"12 PX", 12},
      {"3 f", 3},
      {"2\u00D7", 2},
      {"-6 dB", -6},
      {"0.5ev", 0.5},
      {"1,000", 1.0},
      {"\t7\u00A0", 7},  // tab and no-break space are trimmed
      {"0x1p3", 8},      // hexadecimal, as the C library reads it
      {"-0x1p3", -8},
      {"1e-400", 0},  // underflow is finite: zero, not nothing
      {"9223372036854775807", 9223372036854775807.0},
      {"+-5", -5},  // one "+" is dropped, the rest reads
      {"1,000,000", std::nullopt},
      {"1.5,0", std::nullopt},  // a point keeps the comma as it is
      {"fps", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},  // overflows to infinity
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"5 5", std::nullopt},
      {"5%%", std::nullopt},  // only one suffix is removed
      {"30 fpss", std::nullopt},
      {"\n5", std::nullopt},  // line breaks are not trimmed, and strtod's skipping is refused
      {"0x-1", std::nullopt},
      {"0x", 0},  // the "x" is the times suffix
      {"abc", std::nullopt},
      {"\u2212", std::nullopt},
      {std::string_view("5\0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(NumberInput::parse(c.text), c.want);
  }
}

TEST(NumberInput, ParseClampedBoundsTheValue) {
  const double nan = std::nan("");
  const struct {
    std::string_view text;
    double lower, upper;
    std::optional<double> want;
  } cases[] = {
      {"150 %", 0, 100, 100}, {"-5", 0, 100, 0}, {"42", 0, 100, 42}, {"abc", 0, 100, std::nullopt},
      {"150", 100, 0, 100},  // bounds the wrong way round
      {"-3", nan, 10, -3},   // a NaN bound leaves its side open
      {"30", 0, nan, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(NumberInput::parseClamped(c.text, c.lower, c.upper), c.want);
  }
}

TEST(NumberInput, ParseCountRoundsAndNeverOverflowsLaterSums) {
  constexpr std::int64_t limit = NumberInput::maximumCount;
  const struct {
    std::string_view text;
    std::int64_t lower, upper;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"2.5", 1, 100, 3},
      {"-2.5", -10, 10, -3},
      {"0", 1, 100, 1},
      {"12 f", 1, 100, 12},
      {"9223372036854775807", 1, int64Max, limit},
      {"1e300", 1, int64Max, limit},
      {"-1e300", int64Min, 0, -limit},
      {"50", 100, 1, 50},
      {"abc", 1, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(NumberInput::parseCount(c.text, c.lower, c.upper), c.want);
  }
  // A million of the largest typed counts still add up without overflowing.
  const std::int64_t huge = *NumberInput::parseCount("9223372036854775807", 1, int64Max);
  std::int64_t sum = 0;
  for (int i = 0; i < 1'000'000; ++i) ASSERT_FALSE(__builtin_add_overflow(sum, huge, &sum));
}

TEST(NumberInput, FormatsWithTrimmedDecimals) {
  const struct {
    double value;
    int decimals;
    std::string_view want;
  } cases[] = {
      {2.0, 2, "2"},
      {2.5, 2, "2.5"},
      {3.14159, 2, "3.14"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {-0.04, 1, "0"},
      {-0.0, 3, "0"},
      {1.0005, 3, "1.001"},
      {std::nan(""), 2, "0"},
      {std::numeric_limits<double>::infinity(), 2, "0"},
      {0.125, -1, "0"},
      {1080, 0, "1080"},
      {-3, 2, "-3"},
      {1234.5, 1, "1234.5"},  // never a decimal comma, whatever the locale
      {0.1, 20, "0.10000000000000000555"},
      {9223372036854775808.0, 0, "9223372036854775808"},
      {1e19, 2, "10000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
    EXPECT_EQ(NumberInput::format(c.value, c.decimals), c.want);
  }
  // An absurd number of decimals gives a bounded text, not gigabytes.
  const std::string many = NumberInput::format(0.1, std::numeric_limits<int>::max());
  EXPECT_TRUE(many.starts_with("0.1000000000000000055511151231257827"));
  EXPECT_LE(many.size(), 342u);
  EXPECT_EQ(NumberInput::format(1e300, std::numeric_limits<int>::max()).substr(0, 4), "1000");
}

}  // namespace number_input_test
}  // namespace quorvale
