#pragma once

// How decoded audio is handed out: always 32-bit float samples (full scale ±1), at a chosen
// rate and channel count, either interleaved or one plane per channel.

#include <cstddef>
#include <span>

namespace quorvale {

enum class SampleLayout {
  interleaved,  // L R L R …
  planar,       // all of L, then all of R
};

struct AudioFormat {
  // Frames per second; 0 keeps the stream's own rate.
  int sampleRate = 0;
  // 0 keeps the stream's own channel count.
  int channelCount = 0;
  SampleLayout layout = SampleLayout::interleaved;

  bool operator==(const AudioFormat&) const = default;
};

// A view of one block of decoded PCM, valid until the decoder is asked for the next block.
struct AudioBlock {
  std::size_t frameCount = 0;
  int channelCount = 0;
  SampleLayout layout = SampleLayout::interleaved;
  const float* data = nullptr;
  // Planar layout: the distance in samples from one channel's plane to the next.
  std::size_t planeStride = 0;

  bool empty() const { return frameCount == 0; }
  // Interleaved layout: frameCount × channelCount samples.
  std::span<const float> interleaved() const {
    if (layout != SampleLayout::interleaved || data == nullptr) return {};
    return {data, frameCount * static_cast<std::size_t>(channelCount)};
  }
  // Planar layout: frameCount samples of one channel (empty for a channel that isn't there).
  std::span<const float> plane(int channel) const {
    if (layout != SampleLayout::planar || data == nullptr || channel < 0 || channel >= channelCount)
      return {};
    return {data + static_cast<std::size_t>(channel) * planeStride, frameCount};
  }
};

}  // namespace quorvale
