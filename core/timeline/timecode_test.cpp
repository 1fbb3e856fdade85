/*
 * Tables of inputs and expected results check formatting, labels and parsing separately, and a
 * final test sends frames through string and back through parse. The tables concentrate on the
 * edges: negative and extreme frames, fractional rates, malformed text and counts around the entry
 * limit. SCOPED_TRACE names the row or frame in a failure, since the rows share one assertion.
 */
#include "core/timeline/timecode.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quorvale {
namespace timecode_test {

constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64min = std::numeric_limits<std::int64_t>::min();

TEST(Timecode, Strings) {
  // The fractional rates count at their rounded value: frame 1799 at 29.97 is 59 × 30 + 29, and
  // frame 24 at 23.976 is exactly one second. The extreme rows show that negative frames are
  // raised to zero and that hours grow as wide as they need.
  const struct {
    std::int64_t frame;
    FrameRate rate;
    const char* want;
  } cases[] = {
      {0, StandardRates::fps30, "00:00:00:00"},
      {95, StandardRates::fps30, "00:00:03:05"},
      {-5, StandardRates::fps30, "00:00:00:00"},
      {1799, StandardRates::fps29_97, "00:00:59:29"},
      {24, StandardRates::fps23_976, "00:00:01:00"},
      {100 * 3600 * 30, StandardRates::fps30, "100:00:00:00"},
      {(3600 + 2 * 60 + 3) * 25 + 24, StandardRates::fps25, "01:02:03:24"},
      {7, FrameRate(1, 1), "00:00:07:00"},
      {i64min, StandardRates::fps30, "00:00:00:00"},
      {i64max, FrameRate(1, 1), "2562047788015215:30:07:00"},
      {i64max, FrameRate(120, 1), "21350398233460:07:45:07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(Timecode::string(c.frame, c.rate), c.want);
  }
}

TEST(Timecode, Labels) {
  EXPECT_EQ(Timecode::label(95, StandardRates::fps30, true), "95");
  EXPECT_EQ(Timecode::label(-4, StandardRates::fps30, true), "0");
  // Labels are not held to maximumEnteredFrames; that bound belongs to parse.
  EXPECT_EQ(Timecode::label(i64max, StandardRates::fps30, true), "9223372036854775807");
  EXPECT_EQ(Timecode::label(95, StandardRates::fps30, false), "00:00:03:05");
}

TEST(Timecode, Parse) {
  const FrameRate fps25 = StandardRates::fps25;
  // A dot separates fields like a colon, so "1.5" is one second and five frames, 30 in all, and
  // not a second and a half. Spaces and tabs are dropped only around the whole text, so "1 :00"
  // fails. An empty part fails wherever it stands.
  const struct {
    std::string text;
    FrameRate rate;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"00:00:01:00", fps25, 25},
      {"1:00", fps25, 25},
      {"0:25", fps25, std::nullopt},  // the frame field must stay below the rate
      {"0:24", fps25, 24},
      {"12", fps25, 12},
      {"1::2", fps25, std::nullopt},
      {"1:2:3:4:5", fps25, std::nullopt},
      {"1:2:3:4", fps25, ((1 * 60 + 2) * 60 + 3) * 25 + 4},
      {"00;00;02;00", StandardRates::fps29_97, 60},
      {"1.5", fps25, 30},
      {"0:90:00", fps25, 90 * 25},  // minutes and seconds are not limited to 59
      {" \t1:00\t ", fps25, 25},
      {"+1:+2", fps25, 27},
      {"-0:00", fps25, 0},
      {"-1:00", fps25, std::nullopt},
      {"1:-2", fps25, std::nullopt},
      {"", fps25, std::nullopt},
      {"   ", fps25, std::nullopt},
      {":", fps25, std::nullopt},
      {"1:", fps25, std::nullopt},
      {":1", fps25, std::nullopt},
      {"1 :00", fps25, std::nullopt},
      {"1:0x", fps25, std::nullopt},
      {"+", fps25, std::nullopt},
      {"1,5", fps25, std::nullopt},
      {"\xD9\xA3", fps25, std::nullopt},  // a non-ASCII digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Timecode::parse(c.text, c.rate), c.want);
  }
}

// Typed positions become frame counts that later code adds up; they are brought down to a
// bound that keeps such sums far from overflowing. Parts beyond 64 bits are unreadable.
TEST(Timecode, ParseBoundsHugeCounts) {
  const FrameRate fps30 = StandardRates::fps30;
  // The limit is approached from both sides: 19884:06:28 is 71582788 seconds, times 30 is
  // 2147483640, and 7 more frames reach the maximum exactly. The rows with huge seconds or hours
  // reach it through saturating arithmetic, which would otherwise overflow.
  const struct {
    std::string text;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"9223372036854775807", maximumEnteredFrames},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"2147483647", maximumEnteredFrames},
      {"2147483646", maximumEnteredFrames - 1},
      {"9223372036854775807:00", maximumEnteredFrames},
      {"9223372036854775807:9223372036854775807:00:29", maximumEnteredFrames},
      {"19884:06:28:17", maximumEnteredFrames},  // 2^31 - 1 frames at 30 fps is 19884:06:28:07
      {"19884:06:28:07", maximumEnteredFrames},
      {"19884:06:28:06", maximumEnteredFrames - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Timecode::parse(c.text, fps30), c.want);
  }
}

TEST(Timecode, ParseReadsWhatStringWrites) {
  for (const FrameRate& rate : FrameRate::standardRates()) {
    // The values stay below maximumEnteredFrames, since parse would lower a larger one and break
    // the round trip. The largest needs more than two hour digits, 1143:07:06:09 at 30 fps, which
    // parse must accept too.
    for (const std::int64_t frame : {0, 1, 29, 1799, 86399, 123456789}) {
      SCOPED_TRACE(testing::Message() << rate.description() << " " << frame);
      EXPECT_EQ(Timecode::parse(Timecode::string(frame, rate), rate), frame);
    }
  }
}

}  // namespace timecode_test
}  // namespace quorvale
