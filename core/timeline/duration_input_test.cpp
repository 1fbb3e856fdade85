/*
 * Checks both directions of the duration text: the rounding and unit changes when a length is
 * printed, and the way typed text is read as seconds, frames or timecode. Tables of cases cover
 * the ordinary forms, the rejected ones and the extremes, and a separate table holds huge entries
 * to the entry bound. The last test covers the names under which units are stored.
 */
#include "core/timeline/duration_input.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/timeline/timecode.hpp"

namespace quorvale {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64min = std::numeric_limits<std::int64_t>::min();

using Unit = DurationInput::Unit;

// The layout is chosen after rounding to tenths, which is why 59.96 becomes 60.0 and prints as
// minutes. Halves round away from zero: 75.25 becomes 75.3. From an hour on the seconds are
// rounded from the original value, so 3723.5 gives 3724, or 1:02:04.
TEST(DurationInput, FormatSeconds) {
  const struct {
    double seconds;
    const char* want;
  } cases[] = {
      {0, "0s"},
      {-1, "0s"},
      {nan, "0s"},
      {inf, "0s"},
      {-inf, "0s"},
      {0.04, "0s"},
      {0.05, "0.1s"},
      {3, "3s"},
      {2.54, "2.5s"},
      {2.55, "2.6s"},
      {59.94, "59.9s"},
      {59.96, "1:00.0"},
      {65, "1:05.0"},
      {75.25, "1:15.3"},
      {750.5, "12:30.5"},
      {3599.94, "59:59.9"},
      {3599.96, "1:00:00"},
      {3723, "1:02:03"},
      {3723.5, "1:02:04"},
      {360000, "100:00:00"},
      // Beyond 2^63 seconds the whole-second count saturates instead of overflowing.
      {1e300, "2562047788015215:30:07"},
      {std::numeric_limits<double>::max(), "2562047788015215:30:07"},
      {std::numeric_limits<double>::denorm_min(), "0s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(DurationInput::format(c.seconds), c.want);
  }
}

TEST(DurationInput, FormatFrames) {
  EXPECT_EQ(DurationInput::format(75, StandardRates::fps30), "2.5s");
  // 1800 frames at this rate last about 60.06 seconds, which rounds up to 60.1.
  EXPECT_EQ(DurationInput::format(1800, StandardRates::fps29_97), "1:00.1");
  EXPECT_EQ(DurationInput::format(-30, StandardRates::fps30), "0s");
  EXPECT_EQ(DurationInput::format(i64min, StandardRates::fps30), "0s");
  // At one frame per second the frame count is also the number of seconds, so this reaches the
  // same hour count as the saturated cases above.
  EXPECT_EQ(DurationInput::format(i64max, FrameRate(1, 1)), "2562047788015215:30:07");
}

// Only one suffix letter is removed, so "2ss" leaves "2s", which is no number. "inf" loses its f
// as a frame suffix and leaves "in", while "nans" leaves "nan", which is turned away as not
// finite. A colon or semicolon sends the whole text to the timecode reader before any suffix is
// looked at, so "1:30s" is not read as seconds.
TEST(DurationInput, Parse) {
  const FrameRate fps30 = StandardRates::fps30;
  const struct {
    std::string text;
    Unit unit;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"2", Unit::seconds, 60},
      {"2", Unit::frames, 2},
      {"2.5s", Unit::frames, 75},
      {"1,5 s", Unit::frames, 45},
      {"10F", Unit::seconds, 10},
      {" 10 f\t", Unit::seconds, 10},
      {"12.0", Unit::frames, 12},
      {"12.5f", Unit::seconds, std::nullopt},
      {"2.5", Unit::frames, std::nullopt},
      {"0.001s", Unit::frames, 1},  // shorter than half a frame is still a frame
      {"0.02", Unit::seconds, 1},
      {"0.05", Unit::seconds, 2},  // 1.5 frames, halves away from zero
      {"+2s", Unit::frames, 60},
      {"1e1s", Unit::frames, 300},
      {".5s", Unit::frames, 15},
      {"0", Unit::seconds, std::nullopt},
      {"-3", Unit::seconds, std::nullopt},
      {"-3f", Unit::frames, std::nullopt},
      {"abc", Unit::seconds, std::nullopt},
      {"", Unit::seconds, std::nullopt},
      {" \t ", Unit::seconds, std::nullopt},
      {"s", Unit::seconds, std::nullopt},
      {"2ss", Unit::seconds, std::nullopt},
      {"2sf", Unit::seconds, std::nullopt},
      {"++2", Unit::seconds, std::nullopt},
      {"1.2.3", Unit::seconds, std::nullopt},
      {"1,2,3", Unit::seconds, std::nullopt},
      {"inf", Unit::seconds, std::nullopt},
      {"nans", Unit::seconds, std::nullopt},
      {"1e400s", Unit::frames, std::nullopt},
      {"1e-400s", Unit::frames, std::nullopt},
      {"00:00:02:00", Unit::seconds, 60},
      {"00:00:02:00", Unit::frames, 60},
      {"1;00", Unit::frames, 30},
      {"0:00", Unit::seconds, std::nullopt},
      {"1:30s", Unit::seconds, std::nullopt},
      {"0:30", Unit::seconds, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DurationInput::parse(c.text, c.unit, fps30), c.want);
  }
}

// A typed length becomes a clip duration that timeline sums add up: it may never exceed the
// entry bound, however it was typed.
TEST(DurationInput, ParseBoundsHugeLengths) {
  // The cases reach the bound by different routes: a frame count is compared as a double before
  // any cast, seconds are converted and then clamped, and text with a colon is left to the
  // timecode reader. At 30 frames per second 71582789 seconds make 2147483670 frames, 22 more than
  // 2^31.
  const struct {
    std::string text;
    FrameRate rate;
  } cases[] = {
      {"9223372036854775807f", StandardRates::fps30},
      {"9223372036854775807", StandardRates::fps30},
      {"99999999999999999999999999f", StandardRates::fps30},
      {"1e300s", FrameRate(120, 1)},
      {"1e308", FrameRate(120, 1)},
      {"9223372036854775807s", StandardRates::fps30},
      {"9223372036854775807:00", StandardRates::fps30},
      {"2147483648f", StandardRates::fps30},
      {"71582789s", StandardRates::fps30},  // 2^31 frames and a few more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DurationInput::parse(c.text, Unit::frames, c.rate), maximumEnteredFrames);
  }
  // Together with the next check this pins the bound at 2147483647: that count is returned as it
  // is, and one less is not rounded up to it.
  EXPECT_EQ(DurationInput::parse("2147483647f", Unit::frames, StandardRates::fps30),
            maximumEnteredFrames);
  EXPECT_EQ(DurationInput::parse("2147483646f", Unit::frames, StandardRates::fps30),
            maximumEnteredFrames - 1);
}

TEST(DurationInput, UnitsAreStoredByName) {
  EXPECT_EQ(allCases<Unit>(), (std::array{Unit::seconds, Unit::frames}));
  EXPECT_EQ(rawValue(Unit::frames), "frames");
  EXPECT_EQ(caseNamed<Unit>("seconds"), Unit::seconds);
  // Stored names match case exactly, unlike typed durations, which are lowercased first.
  EXPECT_EQ(caseNamed<Unit>("Seconds"), std::nullopt);
  EXPECT_EQ(caseNamed<Unit>(""), std::nullopt);
}

}  // namespace
}  // namespace quorvale
