#include "core/export/export_progress_reporter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quorvale {
namespace export_progress_reporter_test {

using namespace std::chrono_literals;
using Clock = ExportProgressReporter::Clock;

class ProgressReporter : public testing::Test {
 protected:
  const Clock::time_point start_ = Clock::now();
  std::vector<ExportProgress> reports_;
  ExportProgressReporter reporter_{[this](const ExportProgress& p) { reports_.push_back(p); },
                                   start_};
};

TEST_F(ProgressReporter, AtMostFifteenTimesASecondMeasuredFromTheLastReport) {
  // (frame done, time since start, reports?)
  struct Step {
    std::int64_t completed;
    std::chrono::nanoseconds at;
    bool reports;
  };
  const Step steps[] = {
      {1, 10ms, true},  // the first frame always reports
      {2, 20ms, false},
      {3, 10ms + 66'666'666ns, false},  // just under 1/15 s after the last report
      {4, 10ms + 66'666'667ns, true},   // just over
      {5, 100ms, false},                // counts from frame 4's report, not from frame 1's
      {6, 10ms + 133'333'334ns, true},
      {7, 5s, true},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(reporter_.frameCompleted(s.completed, 7, start_ + s.at), s.reports) << s.completed;
  }
  ASSERT_EQ(reports_.size(), 4u);
  EXPECT_EQ(reports_[0], (ExportProgress{1, 7, 0.01}));
  EXPECT_EQ(reports_[1].framesCompleted, 4);
  EXPECT_NEAR(reports_[1].elapsedSeconds, 0.076666667, 1e-9);
  EXPECT_EQ(reports_[3], (ExportProgress{7, 7, 5.0}));
}

TEST_F(ProgressReporter, FinishAlwaysReportsTheWholeCount) {
  EXPECT_TRUE(reporter_.frameCompleted(1, 90, start_ + 1ms));
  // Right after an in-loop report, and although the loop stopped earlier.
  EXPECT_DOUBLE_EQ(reporter_.finish(90, start_ + 2ms), 0.002);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_.back(), (ExportProgress{90, 90, 0.002}));
}

TEST(ExportProgressReporterWithoutCallback, KeepsTheClockOnly) {
  const Clock::time_point start = Clock::now();
  ExportProgressReporter reporter(nullptr, start);
  EXPECT_FALSE(reporter.frameCompleted(1, 2, start + 1s));
  EXPECT_DOUBLE_EQ(reporter.finish(2, start + 3s), 3.0);
  // A clock reading before the start counts as no time.
  EXPECT_EQ(reporter.secondsSinceStart(start - 1s), 0.0);
}

}  // namespace export_progress_reporter_test
}  // namespace quorvale
