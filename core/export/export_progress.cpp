/*
 * Derives rates, fraction and remaining time from raw counts and elapsed seconds, with a fixed
 * answer where a divisor is unusable.
 */
#include "core/export/export_progress.hpp"

namespace quorvale {

double ExportProgress::fraction() const {
  if (totalFrames == 0) return 1.0;
  return static_cast<double>(framesCompleted) / static_cast<double>(totalFrames);
}

double ExportProgress::framesPerSecond() const {
  if (!(elapsedSeconds > 0.0)) return 0.0;
  return static_cast<double>(framesCompleted) / elapsedSeconds;
}

std::optional<double> ExportProgress::secondsRemaining() const {
  // Written as a negated comparison so that NaN is refused along with zero and negative times.
  if (framesCompleted < 5 || !(elapsedSeconds > 0.0)) return std::nullopt;
  const double rate = static_cast<double>(framesCompleted) / elapsedSeconds;
  // An infinite elapsed time gives a rate of 0, which must not become the divisor.
  if (!(rate > 0.0)) return std::nullopt;
  // In real arithmetic: the difference of two large counts must not overflow.
  return (static_cast<double>(totalFrames) - static_cast<double>(framesCompleted)) / rate;
}

double ExportResult::framesPerSecond() const {
  if (!(elapsedSeconds > 0.0)) return 0.0;
  return static_cast<double>(frameCount) / elapsedSeconds;
}

}  // namespace quorvale
