/*
 * Runs WaveformGenerator::generate on small audio files, most of them written sample by sample,
 * and compares the peaks, rate, duration or error with values worked out by hand. Tests that
 * expect success mostly go through generated(), while those about failures, grants and
 * cancellation call generate directly to look at the error. Each test writes into a
 * TemporaryFolder of its own. Two of them also need a working ffmpeg.
 */
#include "core/media/waveform_generator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/media/file_access.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/files/bookmark.hpp"

namespace quorvale {
namespace {

using fixtures::quoted;
using fixtures::runFfmpeg;
using fixtures::sine;
using fixtures::TemporaryFolder;
using fixtures::WavEncoding;
using fixtures::writeFile;
using fixtures::writeWav;

// A failure is recorded with its message and an empty Waveform returned, so the calling test
// carries on and its own comparisons fail too, instead of reading a result that isn't there.
Waveform generated(const std::filesystem::path& path, double peaksPerSecond) {
  auto result = WaveformGenerator::generate(path, peaksPerSecond);
  EXPECT_TRUE(result.has_value()) << (result ? "" : message(result.error()));
  return result ? *result : Waveform{};
}

TEST(WaveformGenerator, OneSecondOfStereoAt48kHzGivesAHundredPeaks) {
  TemporaryFolder folder;
  // In slice k (480 frames) the loudest sample is (k + 1) / 128, on the left channel in even
  // slices and negative on the right in odd ones; the other channel stays quieter.
  std::vector<float> samples(48000 * 2, 0.0f);
  std::vector<float> want;
  for (int k = 0; k < 100; ++k) {
    // The loud sample moves about within its slice so that its position can't matter: for k = 10
    // it is frame 4800 + 530 % 480 = 4850, inside slice 10 (4800 to 5279).
    const auto frame = static_cast<std::size_t>(k * 480 + (k * 53) % 480);
    // Multiples of 1/128 are exact in a float, which lets the peaks be compared with == below. The
    // largest, 100/128, stays under full scale and so isn't clipped.
    const float level = static_cast<float>(k + 1) / 128;
    // For k = 1 the right channel gets -2/128 and the left 1/128, so a peak taken without the
    // absolute value would come out as 1/128.
    samples[2 * frame + static_cast<std::size_t>(k % 2)] = k % 2 == 0 ? level : -level;
    samples[2 * frame + static_cast<std::size_t>(1 - k % 2)] = level / 2;
    want.push_back(level);
  }
  writeWav(folder / "tone.wav", 48000, 2, samples);

  const Waveform waveform = generated(folder / "tone.wav", 100);
  EXPECT_EQ(waveform.peaksPerSecond, 100.0);
  EXPECT_NEAR(waveform.durationSeconds, 1.0, 1e-6);
  EXPECT_EQ(waveform.peaks, want);
}

TEST(WaveformGenerator, PeakCountFollowsTheLengthAndTheRate) {
  TemporaryFolder folder;
  // The peak count is the length in slices, rounded up: 48100 frames ÷ 480 is just over 100, so
  // 101 peaks, and 1.5 s at a rate of 1 gives 2. At 44100 Hz and 64 peaks per second a slice is
  // 689.0625 frames and 88200 frames fill exactly 128; slices rounded to 689 frames would leave 8
  // frames over and give 129.
  const struct {
    const char* name;
    int sampleRate;
    std::size_t frames;
    double requested;
    double rate;
    std::size_t peaks;
  } cases[] = {
      {"exact multiple of a slice", 48000, 48000, 100, 100, 100},
      {"a shorter last slice", 48000, 48100, 100, 100, 101},
      {"fractional slices do not drift", 44100, 2 * 44100, 64, 64, 128},
      {"a rate below 1 counts as 1", 8000, 12000, 0.5, 1, 2},
      {"a rate of 0 counts as 1", 8000, 12000, 0, 1, 2},
      {"a rate that is not a number counts as 1", 8000, 12000, std::nan(""), 1, 2},
      {"no samples, no peaks", 48000, 0, 100, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeWav(folder / "audio.wav", c.sampleRate, 1, std::vector<float>(c.frames, 0.25f),
             WavEncoding::pcm16);
    const Waveform waveform = generated(folder / "audio.wav", c.requested);
    EXPECT_EQ(waveform.peaksPerSecond, c.rate);
    EXPECT_EQ(waveform.peaks.size(), c.peaks);
    EXPECT_NEAR(waveform.durationSeconds, static_cast<double>(c.frames) / c.sampleRate, 1e-3);
  }
}

TEST(WaveformGenerator, LevelsAboveFullScaleAreClippedAndOthersKept) {
  TemporaryFolder folder;
  // One second of 100 stereo frames; at 2 peaks per second each slice holds 50 frames.
  std::vector<float> samples(2 * 100, 0.0f);
  // Frame 5, left channel, in the first slice. A value above 1 survives in the file only because
  // it is written as float32.
  samples[10] = 1.5f;
  // Frame 60, right channel, in the second slice; negative, so its peak is the absolute value.
  samples[2 * 60 + 1] = -0.375f;
  writeWav(folder / "loud.wav", 100, 2, samples, WavEncoding::float32);
  EXPECT_EQ(generated(folder / "loud.wav", 2).peaks, (std::vector<float>{1.0f, 0.375f}));
}

TEST(WaveformGenerator, CompressedAudioGivesItsOutline) {
  TemporaryFolder folder;
  // Half a second of tone, then half a second of silence.
  ASSERT_TRUE(
      runFfmpeg("-f lavfi -i 'aevalsrc=0.5*sin(880*PI*t)*lt(t\\,0.5):s=44100:d=1' -c:a libmp3lame "
                "-b:a 192k " +
                quoted(folder / "tone.mp3")));
  const Waveform waveform = generated(folder / "tone.mp3", 100);
  // An MP3 encoder may pad the stream, hence the tolerance. This has to be an ASSERT: at least 97
  // peaks must exist before index 95 is read below.
  ASSERT_NEAR(static_cast<double>(waveform.peaks.size()), 100, 3);
  EXPECT_NEAR(waveform.durationSeconds, 1.0, 0.05);
  // The tone is 440 Hz, so each 10 ms slice holds more than four full waves and reaches the
  // amplitude of 0.5. The chosen peaks keep clear of the change at peak 50, where the codec may
  // smear tone into silence.
  for (const std::size_t k : {5u, 20u, 40u}) EXPECT_NEAR(waveform.peaks[k], 0.5, 0.05) << k;
  for (const std::size_t k : {60u, 80u, 95u}) EXPECT_LT(waveform.peaks[k], 0.01) << k;
}

TEST(WaveformGenerator, AnOverstatedLengthOrAnAbsurdRateCostsNoMoreThanTheAudioHeld) {
  TemporaryFolder folder;
  // The header promises almost 4 GB of samples; the file holds 0.1 s.
  std::string bytes =
      fixtures::wavBytes(48000, 1, std::vector<float>(4800, 0.5f), WavEncoding::pcm16);
  // In a plain 44-byte WAV header the size of the data chunk is at offset 40, low byte first, so
  // this reads 0xFFFFFFF0.
  bytes.replace(40, 4, "\xF0\xFF\xFF\xFF");
  writeFile(folder / "liar.wav", bytes);

  const Waveform waveform = generated(folder / "liar.wav", 100);
  // 4800 frames ÷ 480 per slice: the count follows the samples that arrive, not the header.
  EXPECT_EQ(waveform.peaks.size(), 10u);
  EXPECT_NEAR(waveform.durationSeconds, 0.1, 1e-3);
  // At a rate of 10¹² room is made for what arrives, not for 10¹¹ peaks: at most one peak per
  // frame, and one for the remainder carried past the last.
  EXPECT_EQ(generated(folder / "liar.wav", 1e12).peaks.size(), 4801u);
}

TEST(WaveformGenerator, FilesWithoutReadableAudioFailWithAnErrorValue) {
  TemporaryFolder folder;
  writeFile(folder / "song.mp3", "Not a song at all, just words.\n");
  writeFile(folder / "empty.m4a", "");
  // A real movie without an audio track, which must give the same error as the two files that hold
  // no media.
  ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc=duration=1:size=64x48:rate=10 -c:v mpeg4 " +
                        quoted(folder / "clip.mov")));

  using Error = WaveformGenerator::WaveformError;
  for (const char* name : {"song.mp3", "empty.m4a", "clip.mov"}) {
    SCOPED_TRACE(name);
    auto result = WaveformGenerator::generate(folder / name, 100);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), WaveformGenerator::Failure(Error::noAudio()));
    EXPECT_EQ(message(result.error()), "The file has no audio track.");
  }

  // A file that can't be opened at all passes the audio layer's error on unchanged.
  auto missing = WaveformGenerator::generate(folder / "gone.wav", 100);
  // Calling error() on a result that holds a value is undefined, so the test has to stop here if
  // the call succeeded.
  ASSERT_FALSE(missing.has_value());
  const auto* audio = std::get_if<AudioError>(&missing.error());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->kind, AudioError::Kind::openFailed);
  EXPECT_FALSE(isCancellation(missing.error()));
}

TEST(WaveformGenerator, ReadFailuresCarryTheDecodersDescription) {
  EXPECT_EQ(WaveformGenerator::WaveformError::readFailed("Invalid data found").message(),
            "Couldn't read the audio: Invalid data found");
  EXPECT_EQ(WaveformGenerator::WaveformError::readFailed("").message(),
            "Couldn't read the audio: unknown");

  TemporaryFolder folder;
  // A stream of AAC frame headers whose frames carry nothing decodable.
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    bytes += std::string("\xFF\xF1\x50\x80\x10\x1F\xFC", 7);  // 44.1 kHz mono, 128-byte frames
    // The filler brings each frame to the 128 bytes its header declares, so that the next header
    // lies where a parser looks for it.
    bytes += std::string(128 - 7, '\xFF');
  }
  writeFile(folder / "broken.aac", bytes);
  auto result = WaveformGenerator::generate(folder / "broken.aac", 100);
  ASSERT_FALSE(result.has_value());
  // Of the audio layer's kinds, failureOf turns only decodeFailed into readFailed, so this also
  // shows that the file opened and failed later.
  const auto* error = std::get_if<WaveformGenerator::WaveformError>(&result.error());
  ASSERT_NE(error, nullptr) << message(result.error());
  EXPECT_EQ(error->kind, WaveformGenerator::WaveformError::Kind::readFailed);
}

TEST(WaveformGenerator, InsideASandboxTheSoundtrackNeedsItsGrant) {
  TemporaryFolder folder;
  std::filesystem::create_directories(folder / "Music");
  // The grant made below stores the canonical path and compares it as exact text, so the song has
  // to be named the same way from the start.
  const auto song = std::filesystem::canonical(folder.path()) / "Music/song.wav";
  writeWav(song, 8000, 1, sine(8000, 1, 8000, 440, 0.5));
  const auto keyFile = folder / "key";
  const auto key = *BookmarkKey::loadOrCreate(keyFile);
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  // Given the same key file as `key`, with which the grant below is signed.
  FileAccess registry(sandbox, keyFile);

  auto denied = WaveformGenerator::generate(song, 100, {}, registry);
  ASSERT_FALSE(denied.has_value());
  const auto* audio = std::get_if<AudioError>(&denied.error());
  ASSERT_NE(audio, nullptr) << message(denied.error());
  EXPECT_EQ(audio->kind, AudioError::Kind::openFailed);
  EXPECT_TRUE(registry.needsPermission(song.string()));

  // As a loose file grant the access is started around the generation alone.
  SimulatedSandbox unconfined;
  // The grant is made with the unconfined sandbox because make refuses a path that its sandbox
  // can't read, and this song is still closed in the registry's.
  registry.registerGrants(std::vector{*AccessGrant::make(song, key, unconfined)}, {});
  auto granted = WaveformGenerator::generate(song, 100, {}, registry);
  ASSERT_TRUE(granted.has_value()) << message(granted.error());
  EXPECT_EQ(granted->peaks.size(), 100u);
  // Nothing is left started: the access opened for the song was ended again by the time generate
  // returned.
  EXPECT_EQ(sandbox->startedCount(song), 0);
}

TEST(WaveformGenerator, ACancelledGenerationReturnsNoWaveform) {
  TemporaryFolder folder;
  writeWav(folder / "tone.wav", 48000, 2, sine(48000, 2, 48000, 440, 0.5));
  std::stop_source stop;
  // Requested before the call, and the file itself is valid, so cancellation is the only reason
  // left to fail.
  stop.request_stop();
  auto result = WaveformGenerator::generate(folder / "tone.wav", 100, stop.get_token());
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(isCancellation(result.error()));
  EXPECT_EQ(message(result.error()), "Cancelled.");
}

}  // namespace
}  // namespace quorvale
