/*
 * Runs the stage limit parser over a table of texts: an optional sign with digits that fit 64 bits
 * gives that number, and the other entries, unset and empty included, give 99, the value of
 * allStages.
 */
#include "devmodes/selfcheck/editing/stage_limit.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes {
namespace {

TEST(StageLimit, OnlyASignedRunOfDigitsIsALimit) {
  struct Case {
    std::optional<std::string_view> value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {std::nullopt, 99},
      {"", 99},
      {"8", 8},
      {"0", 0},
      {"-1", -1},
      {"+5", 5},
      {"007", 7},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", 99},  // beyond 64 bits
      {" 5", 99},
      {"5 ", 99},
      {"5.0", 99},
      {"five", 99},
      {"+", 99},
      {"-", 99},
      {"+-5", 99},
      {"--5", 99},
      {"5x", 99},
  };
  // The "+-5" entry matters because dropping only the plus would leave "-5", which from_chars
  // accepts.
  for (const Case& c : cases)
    EXPECT_EQ(parseStageLimit(c.value), c.expected) << (c.value ? *c.value : "(unset)");
}

}  // namespace
}  // namespace quorvale::devmodes
