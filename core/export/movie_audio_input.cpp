/*
 * Paces the audio by two positions counted in audio frames: `append` moves the audio's end once a
 * block is encoded and written, `videoReached` moves the video's, and readiness compares the two.
 * A stored failure makes later appends return false at once. The mutex is released while encoding,
 * muxing and calling back.
 */
#include "core/export/movie_audio_input.hpp"

#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale {

MovieAudioInput::MovieAudioInput(AudioEncoder encoder, MovieMuxer& muxer, int stream)
    : encoder_(std::move(encoder)), muxer_(muxer), stream_(stream) {}

bool MovieAudioInput::isReadyForMoreMediaData() {
  std::lock_guard lock(mutex_);
  // A failure also counts as ready, so that the caller goes on to `append` and is told false
  // instead of waiting.
  return videoDone_ || failure_.has_value() || audioEnd_ <= saturatingAdd(videoEnd_, maximumLead);
}

bool MovieAudioInput::append(std::span<const float> interleaved, std::int64_t presentationFrame) {
  {
    std::lock_guard lock(mutex_);
    if (failure_) return false;
  }
  auto packets = encoder_.encode(interleaved, presentationFrame);
  if (!packets) {
    std::lock_guard lock(mutex_);
    failure_ = packets.error().message();
    return false;
  }
  if (!writeAll(std::move(*packets))) return false;
  std::lock_guard lock(mutex_);
  // Taken from the block's own start, not summed: 48000 stereo samples at 24000 end at 48000.
  audioEnd_ =
      saturatingAdd(presentationFrame,
                    static_cast<std::int64_t>(interleaved.size() / AudioEncoder::channelCount));
  return true;
}

void MovieAudioInput::markAsFinished() {
  {
    std::lock_guard lock(mutex_);
    if (failure_) return;
  }
  auto packets = encoder_.finish();
  if (!packets) {
    std::lock_guard lock(mutex_);
    failure_ = packets.error().message();
    return;
  }
  writeAll(std::move(*packets));
}

bool MovieAudioInput::writeAll(std::vector<ffmpeg::Packet> packets) {
  for (auto& packet : packets) {
    if (auto written = muxer_.write(std::move(packet), stream_); !written) {
      std::lock_guard lock(mutex_);
      failure_ = written.error().detail;
      return false;
    }
  }
  return true;
}

void MovieAudioInput::requestMediaDataWhenReady(std::function<void()> dataWanted) {
  std::lock_guard lock(mutex_);
  dataWanted_ = std::move(dataWanted);
}

void MovieAudioInput::videoReached(std::int64_t audioFrame) {
  {
    std::lock_guard lock(mutex_);
    // Keeps the position from going back and skips needless wake-ups.
    if (audioFrame <= videoEnd_) return;
    videoEnd_ = audioFrame;
  }
  wake();
}

void MovieAudioInput::videoFinished() {
  {
    std::lock_guard lock(mutex_);
    videoDone_ = true;
  }
  wake();
}

void MovieAudioInput::wake() {
  // Called from a copy outside the lock, because the callback may ask for readiness, which locks
  // the same non-recursive mutex.
  std::function<void()> dataWanted;
  {
    std::lock_guard lock(mutex_);
    dataWanted = dataWanted_;
  }
  if (dataWanted) dataWanted();
}

std::optional<std::string> MovieAudioInput::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

}  // namespace quorvale
