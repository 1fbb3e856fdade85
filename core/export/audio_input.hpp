#pragma once

// The movie writer's audio input as the audio pump sees it. The exporter implements it over its
// encoder and muxer; the pump only pushes blocks into it.

#include <cstdint>
#include <functional>
#include <span>

namespace quorvale {

class AudioInput {
 public:
  virtual ~AudioInput() = default;

  // Whether the input takes another block now. Called from the pump's worker.
  virtual bool isReadyForMoreMediaData() = 0;
  // One block of 48 kHz stereo float samples, interleaved, whose first frame plays
  // `presentationFrame` frames after the movie's start; false when the input refuses it.
  // Called from the pump's worker, one block after the other without gaps.
  virtual bool append(std::span<const float> interleaved, std::int64_t presentationFrame) = 0;
  // No more blocks will come. Called from the pump's worker, once, and only when the audio has
  // been delivered to its end.
  virtual void markAsFinished() = 0;
  // Keeps `dataWanted` and calls it, from any thread, whenever the input may have become ready
  // for more after it answered not ready (for instance after the writer took a video frame).
  // Calling it more often than needed does no harm. Called once, before any other member.
  virtual void requestMediaDataWhenReady(std::function<void()> dataWanted) = 0;
};

}  // namespace quorvale
