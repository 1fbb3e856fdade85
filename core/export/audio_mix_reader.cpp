/*
 * Plays a mix as a run of consecutive sample blocks, from frame 0 to the end. Each call of next
 * works out from the current position whether silence or the file is due, reads at most one
 * decoder block, applies the volume and moves the position on. One decoder serves all stretches
 * and is sought anew for each. An empty block marks the end, so every other block must hold at
 * least one frame.
 */
#include "core/export/audio_mix_reader.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/platform/av/audio_decoder.hpp"

namespace quorvale {

namespace {

// Long silences are handed out in pieces of this size, which keeps the buffer small.
constexpr std::int64_t silentBlockFrames = 4096;
constexpr auto channels = static_cast<std::size_t>(AudioMixBuilder::channelCount);

}  // namespace

struct AudioMixReader::Impl {
  AudioDecoder decoder;
  std::vector<AudioMixBuilder::TrackSegment> segments;
  AudioMixBuilder::VolumeMix volume;
  std::int64_t end = 0;

  // The next output frame to hand out. It only grows, and so does the index of the stretch below
  // it.
  std::int64_t position = 0;
  std::size_t segment = 0;
  bool inSegment = false;  // the decoder stands inside the current stretch
  bool fileEnded = false;  // the file gave out before the current stretch did
  // Reused by every call: a block handed out points into it, so its samples last only until the
  // next one is made.
  std::vector<float> samples;

  explicit Impl(AudioDecoder d) : decoder(std::move(d)) {}

  Block handOut(std::int64_t frames) {
    const Block block{position, {samples.data(), static_cast<std::size_t>(frames) * channels}};
    position += frames;
    return block;
  }

  // Needs `until` to lie after the position, or the block would be empty and read as the end.
  Block silence(std::int64_t until) {
    const std::int64_t frames = std::min(until - position, silentBlockFrames);
    samples.assign(static_cast<std::size_t>(frames) * channels, 0.0f);
    return handOut(frames);
  }

  void applyVolume(std::int64_t frames) {
    if (volume.ramps.empty() && volume.volumeAtStart == 1.0f) return;
    for (std::int64_t i = 0; i < frames; ++i) {
      // Must run before handOut moves the position. The gain follows the output frame, not the
      // file's, so a ramp isn't restarted by a repeat.
      const float gain = volume.volume(position + i);
      for (std::size_t c = 0; c < channels; ++c)
        samples[static_cast<std::size_t>(i) * channels + c] *= gain;
    }
  }
};

AudioMixReader::AudioMixReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// These are defaulted here because unique_ptr needs the complete Impl to destroy it. A moved-from
// reader holds none, which endFrame and next check for.
AudioMixReader::AudioMixReader(AudioMixReader&&) noexcept = default;
AudioMixReader& AudioMixReader::operator=(AudioMixReader&&) noexcept = default;
AudioMixReader::~AudioMixReader() = default;

std::expected<AudioMixReader, AudioError> AudioMixReader::open(const AudioMixBuilder::Mix& mix,
                                                               std::int64_t endFrame) {
  auto decoder = AudioDecoder::open(
      mix.composition.path,
      {AudioMixBuilder::sampleRate, AudioMixBuilder::channelCount, SampleLayout::interleaved});
  if (!decoder) return std::unexpected(decoder.error());
  auto impl = std::make_unique<Impl>(std::move(*decoder));
  impl->segments = mix.composition.segments;
  impl->volume = mix.audioMix;
  // Never past the mix's own end, and a negative limit gives a reader that ends at once.
  impl->end =
      std::max<std::int64_t>(0, std::min(endFrame, AudioMixBuilder::framesIn(mix.duration)));
  return AudioMixReader(std::move(impl));
}

std::int64_t AudioMixReader::endFrame() const {
  return impl_ ? impl_->end : 0;
}

std::expected<AudioMixReader::Block, AudioError> AudioMixReader::next(std::stop_token stop) {
  if (!impl_) return Block{};
  Impl& d = *impl_;
  if (stop.stop_requested()) return std::unexpected(AudioError::cancelledError());
  if (d.position >= d.end) return Block{d.position, {}};

  // A loop and not a single test, so stretches without frames are passed over too. Clearing the
  // flags makes the next stretch seek again, even when it repeats the same part of the file.
  while (d.segment < d.segments.size() && d.position >= d.segments[d.segment].outputEnd()) {
    ++d.segment;
    d.inSegment = false;
    d.fileEnded = false;
  }
  // Before the next stretch, or after the last one: silence.
  if (d.segment == d.segments.size() || d.position < d.segments[d.segment].outputStart) {
    const std::int64_t until =
        d.segment == d.segments.size() ? d.end : std::min(d.end, d.segments[d.segment].outputStart);
    return d.silence(until);
  }

  const AudioMixBuilder::TrackSegment& segment = d.segments[d.segment];
  const std::int64_t until = std::min(d.end, segment.outputEnd());
  if (d.fileEnded) return d.silence(until);
  if (!d.inSegment) {
    auto sought = d.decoder.seek(segment.sourceStart + (d.position - segment.outputStart));
    if (!sought) return std::unexpected(sought.error());
    // Set only once the seek has worked, so a call after a failed one seeks again.
    d.inSegment = true;
  }
  auto block = d.decoder.readBlock(stop);
  if (!block) return std::unexpected(block.error());
  if (block->empty()) {
    // Remembered so that the rest of the stretch stays silent without asking the decoder again;
    // the next stretch keeps its place.
    d.fileEnded = true;
    return d.silence(until);
  }
  // A decoder block may run past the stretch's end. The surplus is dropped, which loses nothing,
  // as the next stretch begins with a seek.
  const std::int64_t frames =
      std::min(static_cast<std::int64_t>(block->frameCount), until - d.position);
  const auto decoded = block->interleaved();
  d.samples.assign(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(frames) *
                                                          static_cast<std::ptrdiff_t>(channels));
  d.applyVolume(frames);
  return d.handOut(frames);
}

}  // namespace quorvale
