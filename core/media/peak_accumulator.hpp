#pragma once

// Turns a stream of interleaved samples into waveform peaks: each peak is the largest absolute
// sample of all channels over a fixed number of frames. That number may be fractional (44,100
// frames per second at 64 peaks per second is 689.0625 frames); the fraction is carried from
// peak to peak, so the peaks stay aligned with time instead of drifting.

#include <cstddef>
#include <span>
#include <vector>

namespace quorvale {

class PeakAccumulator {
 public:
  // The most peaks reserved up front; a file that claims a huge duration grows its peaks only
  // as it really delivers audio.
  static constexpr std::size_t maxReservedPeaks = std::size_t{1} << 22;

  // `framesPerPeak` not above 0 (or not a number) counts as 1; `channelCount` below 1 as 1.
  // `expectedPeaks` only reserves room.
  PeakAccumulator(double framesPerPeak, int channelCount, std::size_t expectedPeaks = 0);

  // Takes the next samples, interleaved; frames may be split across calls.
  void add(std::span<const float> interleaved);

  // The peaks, with a last, shorter one for frames left over (none when the frames came out
  // even). Levels above full scale are clipped to 1.
  std::vector<float> finish() &&;

 private:
  void closePeak();

  double framesPerPeak_;
  std::size_t channelCount_;
  std::size_t channel_ = 0;  // position within the current frame
  double frames_ = 0;        // frames counted towards the current peak, with the carried fraction
  float level_ = 0;
  std::vector<float> peaks_;
};

}  // namespace quorvale
