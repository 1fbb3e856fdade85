/*
 * Passes export progress to a callback, spacing the loop's reports by the time of the last one;
 * the closing report skips that test. Both measure elapsed time from one start.
 */
#include "core/export/export_progress_reporter.hpp"

#include <utility>

namespace quorvale {

ExportProgressReporter::ExportProgressReporter(ExportProgressCallback callback,
                                               Clock::time_point start)
    : callback_(std::move(callback)), start_(start) {}

bool ExportProgressReporter::frameCompleted(std::int64_t completed, std::int64_t total,
                                            Clock::time_point now) {
  if (!callback_) return false;
  if (lastReport_ && !(now - *lastReport_ > minimumInterval)) return false;
  // The next interval counts from this report, not from a fixed grid, so a slow frame brings no
  // burst of late reports.
  lastReport_ = now;
  report({completed, total, secondsSinceStart(now)});
  return true;
}

double ExportProgressReporter::finish(std::int64_t total, Clock::time_point now) {
  const double elapsed = secondsSinceStart(now);
  lastReport_ = now;
  // The total stands in for the completed count, so the last fraction is 1 even if the loop
  // stopped early.
  report({total, total, elapsed});
  return elapsed;
}

double ExportProgressReporter::secondsSinceStart(Clock::time_point now) const {
  if (now <= start_) return 0.0;
  return std::chrono::duration<double>(now - start_).count();
}

void ExportProgressReporter::report(const ExportProgress& progress) const {
  if (callback_) callback_(progress);
}

}  // namespace quorvale
