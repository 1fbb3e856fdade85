#pragma once

// Encodes a movie's soundtrack for the muxer: AAC at 256 kbit/s, or 16-bit little-endian
// linear PCM, both 48 kHz stereo. Takes interleaved float blocks as the audio pump hands them
// out and gives back finished packets, timed in samples. Use one encoder from one thread at a
// time.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/platform/av/ffmpeg_handles.hpp"

namespace quorvale {

struct AudioEncoderError {
  // The library's own description, or what was wrong with the call.
  std::string detail;

  // "Couldn't encode the audio: " and the detail.
  std::string message() const;
  bool operator==(const AudioEncoderError&) const = default;
};

class AudioEncoder {
 public:
  enum class Codec { aac, linearPCM };

  static constexpr int sampleRate = 48000;
  static constexpr int channelCount = 2;
  static constexpr std::int64_t aacBitRate = 256'000;
  // Samples per packet (the AAC frame; PCM is cut alike).
  static constexpr int frameSize = 1024;

  static std::expected<AudioEncoder, AudioEncoderError> open(Codec codec);

  AudioEncoder(AudioEncoder&&) noexcept;
  AudioEncoder& operator=(AudioEncoder&&) noexcept;
  ~AudioEncoder();

  Codec codec() const;
  // What a muxer's stream needs to describe the track: codec, rate, channel layout, bit rate
  // and the codec's configuration bytes.
  std::expected<void, AudioEncoderError> copyParameters(AVCodecParameters& parameters) const;
  // The packets' time base: one tick per sample.
  static constexpr AVRational timeBase() { return {1, sampleRate}; }
  // Samples the encoder puts before the first one heard (AAC's priming); the first packet
  // starts that many ticks before zero, as movie files expect.
  int initialPadding() const;

  // Takes a block of interleaved stereo samples whose first frame plays at `presentationFrame`
  // and returns the packets completed so far. A block that starts after the end of the one
  // before is preceded by silence; one that starts before it is refused.
  std::expected<std::vector<ffmpeg::Packet>, AudioEncoderError> encode(
      std::span<const float> interleaved, std::int64_t presentationFrame);
  // Encodes what is still held and returns the last packets; later calls give nothing.
  std::expected<std::vector<ffmpeg::Packet>, AudioEncoderError> finish();

 private:
  struct Impl;
  explicit AudioEncoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
