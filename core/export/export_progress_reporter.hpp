#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/export/export_progress.hpp"

namespace quorvale {

// Receives progress on the export's own thread; a caller that shows it hands it on.
using ExportProgressCallback = std::function<void(const ExportProgress&)>;

// The exporters' rule for progress: during the frame loop at most one report per 1/15 second
// (the first frame always reports), and one final report when the file is finished. Used by
// the one export thread that made it; without a callback it only keeps the clock.
class ExportProgressReporter {
 public:
  using Clock = std::chrono::steady_clock;
  // A report needs more than this since the previous one. (1/15 s lies between this and one
  // nanosecond more, so "more than" is exact.)
  static constexpr std::chrono::nanoseconds minimumInterval{66'666'666};

  explicit ExportProgressReporter(ExportProgressCallback callback,
                                  Clock::time_point start = Clock::now());

  // After each output frame: reports (completed, total, elapsed) when the interval has passed.
  // Returns whether it reported.
  bool frameCompleted(std::int64_t completed, std::int64_t total,
                      Clock::time_point now = Clock::now());
  // When the file is finished: always reports (total, total, elapsed) and returns the elapsed
  // seconds for the result.
  double finish(std::int64_t total, Clock::time_point now = Clock::now());

  // Seconds since the start; never negative.
  double secondsSinceStart(Clock::time_point now = Clock::now()) const;

 private:
  void report(const ExportProgress& progress) const;

  ExportProgressCallback callback_;
  Clock::time_point start_;
  std::optional<Clock::time_point> lastReport_;  // none yet: the distant past
};

}  // namespace quorvale
