#pragma once

// The movie writer's audio input: encodes the blocks the audio pump hands in and writes them
// into the movie beside the frames. It takes audio only while the audio is at most
// `maximumLead` ahead of the frames written so far, so the muxer never holds more than that to
// interleave; once the frames are all written it takes everything.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/export/audio_input.hpp"
#include "core/platform/av/audio_encoder.hpp"
#include "core/platform/av/movie_muxer.hpp"

namespace quorvale {

class MovieAudioInput final : public AudioInput {
 public:
  // One second of audio ahead of the pictures.
  static constexpr std::int64_t maximumLead = AudioEncoder::sampleRate;

  // `muxer` must outlive the input; `stream` is the audio stream's index in it.
  MovieAudioInput(AudioEncoder encoder, MovieMuxer& muxer, int stream);

  bool isReadyForMoreMediaData() override;
  bool append(std::span<const float> interleaved, std::int64_t presentationFrame) override;
  // Encodes what the encoder still holds and writes it.
  void markAsFinished() override;
  void requestMediaDataWhenReady(std::function<void()> dataWanted) override;

  // The video side: the frames written so far reach `audioFrame` (in audio frames).
  void videoReached(std::int64_t audioFrame);
  // The video side is done (finished or abandoned): the audio may run to its end.
  void videoFinished();

  // Why the audio could not be encoded or written, once it failed (also in `markAsFinished`,
  // which can't report it to the pump).
  std::optional<std::string> failure() const;

 private:
  bool writeAll(std::vector<ffmpeg::Packet> packets);
  void wake();

  AudioEncoder encoder_;  // used by the pump's worker only
  MovieMuxer& muxer_;
  const int stream_;

  mutable std::mutex mutex_;  // over the fields below
  std::function<void()> dataWanted_;
  std::int64_t audioEnd_ = 0;
  std::int64_t videoEnd_ = 0;
  bool videoDone_ = false;
  std::optional<std::string> failure_;
};

}  // namespace quorvale
