/*
 * Folds samples into peaks one at a time. The level, the channel position and the frame count live
 * in members, so a frame or a peak may span several add calls, and finish closes a last partial
 * peak before moving the vector out.
 */
#include "core/media/peak_accumulator.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale {

PeakAccumulator::PeakAccumulator(double framesPerPeak, int channelCount, std::size_t expectedPeaks)
    : framesPerPeak_(framesPerPeak > 0 ? framesPerPeak : 1.0),
      channelCount_(channelCount > 0 ? static_cast<std::size_t>(channelCount) : 1) {
  peaks_.reserve(std::min(expectedPeaks, maxReservedPeaks));
}

void PeakAccumulator::add(std::span<const float> interleaved) {
  for (const float sample : interleaved) {
    // Written so that a NaN sample leaves the level as it was.
    const float magnitude = std::fabs(sample);
    if (magnitude > level_) level_ = magnitude;
    if (++channel_ < channelCount_) continue;
    channel_ = 0;
    frames_ += 1;
    if (frames_ >= framesPerPeak_) {
      closePeak();
      // Subtracts instead of resetting to 0: at 689.0625 frames per peak, the first closes at
      // frame 690 and passes 0.9375 on.
      frames_ -= framesPerPeak_;
    }
  }
}

void PeakAccumulator::closePeak() {
  peaks_.push_back(std::min(level_, 1.0f));
  level_ = 0;
}

std::vector<float> PeakAccumulator::finish() && {
  if (frames_ > 0) closePeak();
  frames_ = 0;
  return std::move(peaks_);
}

}  // namespace quorvale
