/*
 * Checks the reader by computing each expected sample from the source, the stretch it falls in and
 * the volume at that frame, then comparing it with what was read. The tests write a WAV into a
 * temporary folder, describe a mix over it by hand and drain the reader block by block into one
 * buffer, so an index in that buffer is also a position in the movie. They also cover a truncated
 * file, a missing one and a stop request.
 */
#include "core/export/audio_mix_reader.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/platform/av/audio_test_files.hpp"

namespace quorvale {
namespace {

using AudioMixBuilder::Mix;
using fixtures::TemporaryFolder;

// Interleaved stereo in which every frame differs from its neighbours on both sides.
std::vector<float> distinctFrames(std::size_t frames) {
  std::vector<float> out;
  // The left value repeats every 1000 frames and the right every 777. These share no factor, so a
  // pair comes back only after 777000 frames, and a read from the wrong place can't match by
  // chance within 48000.
  for (std::size_t i = 0; i < frames; ++i) {
    out.push_back(static_cast<float>(i % 1000) / 1000.0f - 0.5f);
    out.push_back(static_cast<float>(i % 777) / 1554.0f);
  }
  return out;
}

struct Read {
  std::vector<float> samples;
  bool contiguous = true;
};

Read readAll(AudioMixReader& reader) {
  Read out;
  while (true) {
    auto block = reader.next();
    EXPECT_TRUE(block.has_value()) << (block ? "" : block.error().message());
    // EXPECT_TRUE doesn't leave the function, so a failed read has to end the loop here as well as
    // the empty last block.
    if (!block || block->empty()) return out;
    // Two floats make a frame, so half the size collected so far is where a block without gap or
    // overlap must start.
    if (block->presentationFrame != static_cast<std::int64_t>(out.samples.size() / 2))
      out.contiguous = false;
    // Copied at once, because the block's span is valid only until the next call.
    out.samples.insert(out.samples.end(), block->samples.begin(), block->samples.end());
  }
}

TEST(AudioMixReader, PlacesEveryStretchAndAppliesTheVolume) {
  TemporaryFolder folder;
  const std::vector<float> source = distinctFrames(48000);
  fixtures::writeWav(folder / "song.wav", 48000, 2, source);
  // One second trimmed by a quarter, looped under two seconds, faded in and out.
  Mix mix;
  // Each stretch starts again at source frame 12000. 36000 + 36000 + 24000 frames fill the 96000
  // of the mix, the last loop being cut short.
  mix.composition = {(folder / "song.wav").string(),
                     {{12000, 0, 36000}, {12000, 36000, 36000}, {12000, 72000, 24000}}};
  // The second ramp ends at 91200 + 4800 = 96000, exactly the end of the mix.
  mix.audioMix = {0.0f, {{0.0f, 0.5f, 0, 4800}, {0.5f, 0.0f, 91200, 4800}}};
  mix.duration = {96000, 48000};

  // The ends are the mix's own length, one inside the second stretch, and one far beyond the mix.
  for (const std::int64_t end : {std::int64_t{96000}, std::int64_t{50000}, std::int64_t{1000000}}) {
    SCOPED_TRACE(end);
    auto reader = AudioMixReader::open(mix, end);
    ASSERT_TRUE(reader.has_value()) << reader.error().message();
    const std::int64_t expectedEnd = std::min<std::int64_t>(end, 96000);  // never past the mix
    EXPECT_EQ(reader->endFrame(), expectedEnd);
    const Read read = readAll(*reader);
    EXPECT_TRUE(read.contiguous);
    ASSERT_EQ(read.samples.size(), static_cast<std::size_t>(2 * expectedEnd));
    for (std::int64_t n = 0; n < expectedEnd; ++n) {
      // Dividing by 36000 finds the stretch because only the last one is shorter. Frame 50000
      // gives stretch 1 and source frame 12000 + 50000 - 36000 = 26000.
      const auto& segment = mix.composition.segments[static_cast<std::size_t>(n / 36000)];
      const auto from = static_cast<std::size_t>(segment.sourceStart + n - segment.outputStart);
      const float gain = mix.audioMix.volume(n);
      for (std::size_t c = 0; c < 2; ++c) {
        ASSERT_FLOAT_EQ(read.samples[2 * static_cast<std::size_t>(n) + c],
                        source[2 * from + c] * gain)
            << "frame " << n;
      }
    }
  }
}

TEST(AudioMixReader, AFileShorterThanItsStretchLeavesSilenceAndLaterStretchesInPlace) {
  TemporaryFolder folder;
  // The header promises a second; the file holds only 1000 frames.
  const std::vector<float> source = distinctFrames(48000);
  const std::string bytes = fixtures::wavBytes(48000, 2, source, fixtures::WavEncoding::float32);
  // Keeps the 44 header bytes and 1000 frames of two 4-byte floats, 8044 bytes in all.
  fixtures::writeFile(folder / "cut.wav", bytes.substr(0, 44 + 8 * 1000));
  Mix mix;
  // Both stretches start at source frame 0, so the second must find the first 1000 frames again
  // after the first ran out of data.
  mix.composition = {(folder / "cut.wav").string(), {{0, 0, 48000}, {0, 48000, 48000}}};
  // With a constant volume of 1 and no ramps, samples can be compared exactly.
  mix.audioMix = {1.0f, {}};
  mix.duration = {96000, 48000};

  auto reader = AudioMixReader::open(mix, 96000);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  const Read read = readAll(*reader);
  EXPECT_TRUE(read.contiguous);
  ASSERT_EQ(read.samples.size(), 2u * 96000);
  for (const std::size_t loop : {std::size_t{0}, std::size_t{48000}}) {
    for (std::size_t n = 0; n < 48000; ++n) {
      for (std::size_t c = 0; c < 2; ++c) {
        const float expected = n < 1000 ? source[2 * n + c] : 0.0f;
        ASSERT_EQ(read.samples[2 * (loop + n) + c], expected) << "frame " << loop + n;
      }
    }
  }
}

TEST(AudioMixReader, FailsOnAMissingFileAndStopsWhenAsked) {
  TemporaryFolder folder;
  Mix mix;
  mix.composition = {(folder / "gone.wav").string(), {{0, 0, 48000}}};
  mix.duration = {48000, 48000};
  // A missing file is reported by open itself, before any block is asked for.
  const auto missing = AudioMixReader::open(mix, 48000);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, AudioError::Kind::openFailed);

  fixtures::writeWav(folder / "song.wav", 48000, 2, distinctFrames(48000));
  mix.composition.path = (folder / "song.wav").string();
  auto reader = AudioMixReader::open(mix, 48000);
  ASSERT_TRUE(reader.has_value());
  std::stop_source stop;
  // Requested before the first read, so the outcome doesn't depend on timing.
  stop.request_stop();
  const auto stopped = reader->next(stop.get_token());
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().isCancelled());
}

}  // namespace
}  // namespace quorvale
