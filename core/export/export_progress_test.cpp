/*
 * Checks the derived progress and result figures at their edges. A table compares each row with
 * values worked out by hand, and separate tests cover counts at the integer limits and results
 * that differ in one field.
 */
#include "core/export/export_progress.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace quorvale {
namespace {

TEST(ExportProgress, DerivedFigures) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ExportProgress progress;
    double fraction;
    double framesPerSecond;
    std::optional<double> secondsRemaining;
  };
  // For 5 of 10 frames in 2 s the rate is 2.5, so the other 5 need 2 s; 12 of 10 in 4 s gives (10
  // - 12) / 3.
  const Case cases[] = {
      {{0, 0, 0.0}, 1.0, 0.0, std::nullopt},   // nothing to do counts as done
      {{3, 10, 2.0}, 0.3, 1.5, std::nullopt},  // too few frames to know the rate
      {{5, 10, 2.0}, 0.5, 2.5, 2.0},
      {{5, 10, 0.0}, 0.5, 0.0, std::nullopt},  // no time measured: 0, not infinite
      {{5, 10, -1.0}, 0.5, 0.0, std::nullopt},
      {{5, 10, nan}, 0.5, 0.0, std::nullopt},
      {{12, 10, 4.0}, 1.2, 3.0, -2.0 / 3.0},  // not clamped
      {{100, 100, 10.0}, 1.0, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    const ExportProgress& p = c.progress;
    SCOPED_TRACE(testing::Message()
                 << p.framesCompleted << "/" << p.totalFrames << " in " << p.elapsedSeconds);
    EXPECT_DOUBLE_EQ(p.fraction(), c.fraction);
    EXPECT_DOUBLE_EQ(p.framesPerSecond(), c.framesPerSecond);
    // Stops here when only one side has a value, as the dereference below needs both.
    ASSERT_EQ(p.secondsRemaining().has_value(), c.secondsRemaining.has_value());
    if (c.secondsRemaining) {
      EXPECT_DOUBLE_EQ(*p.secondsRemaining(), *c.secondsRemaining);
    }
  }
}

TEST(ExportProgress, RemainingTimeOfExtremeCountsDoesNotOverflow) {
  // About -2^64 frames at a rate of 2^63 gives roughly -2; a 64-bit integer difference would
  // overflow.
  const ExportProgress p{std::numeric_limits<std::int64_t>::max(),
                         std::numeric_limits<std::int64_t>::min(), 1.0};
  ASSERT_TRUE(p.secondsRemaining().has_value());
  EXPECT_LT(*p.secondsRemaining(), -1.0);
}

TEST(ExportResult, FramesPerSecondAndEquality) {
  const ExportResult result{"/tmp/a.mp4", {1920, 1080}, 300, 10.0, 12345, true, 4.0};
  // 300 frames over the 4 s the export took, not over the 10 s the movie lasts.
  EXPECT_DOUBLE_EQ(result.framesPerSecond(), 75.0);
  ExportResult instant = result;
  instant.elapsedSeconds = 0.0;
  EXPECT_EQ(instant.framesPerSecond(), 0.0);
  EXPECT_NE(instant, result);
  ExportResult other = result;
  other.hasAudio = false;
  EXPECT_NE(other, result);
}

}  // namespace
}  // namespace quorvale
