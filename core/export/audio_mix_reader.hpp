#pragma once

// Reads an export's soundtrack mix as the movie hears it: 48 kHz stereo float, interleaved, in
// blocks from the movie's start up to a chosen end, every stretch of the file in its place and
// the volume ramps applied. Blocking; use one reader from one thread at a time.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <stop_token>

#include "core/export/audio_mix_builder.hpp"
#include "core/platform/av/audio_error.hpp"

namespace quorvale {

class AudioMixReader {
 public:
  struct Block {
    std::int64_t presentationFrame = 0;  // of its first frame, from the movie's start
    std::span<const float> samples;      // interleaved stereo

    std::size_t frameCount() const { return samples.size() / AudioMixBuilder::channelCount; }
    bool empty() const { return samples.empty(); }
  };

  // Opens the mix's file; the output ends at `endFrame` or at the end of the mix, whichever
  // comes first. The file itself is read through the path as given.
  static std::expected<AudioMixReader, AudioError> open(const AudioMixBuilder::Mix& mix,
                                                        std::int64_t endFrame);

  AudioMixReader(AudioMixReader&&) noexcept;
  AudioMixReader& operator=(AudioMixReader&&) noexcept;
  ~AudioMixReader();

  // Where the output ends, in frames.
  std::int64_t endFrame() const;

  // The next block, empty at the end; valid until the next call. Blocks follow each other
  // without gaps. Where the file holds fewer frames than its stretch needs, the rest of the
  // stretch is silent, so every later stretch still starts at its place.
  std::expected<Block, AudioError> next(std::stop_token stop = {});

 private:
  struct Impl;
  explicit AudioMixReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
