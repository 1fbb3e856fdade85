#include "core/export/audio_mix_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/export/audio_mix_reader.hpp"
#include "core/platform/av/audio_decoder.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale {
namespace audio_mix_builder_test {

using AudioMixBuilder::Fades;
using AudioMixBuilder::Mix;
using AudioMixBuilder::Segment;
using AudioMixBuilder::TrackSegment;
using AudioMixBuilder::VolumeRamp;
using fixtures::TemporaryFolder;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(AudioMixBuilder, LaysOutTheFileUnderThePicture) {
  const struct {
    bool loop;
    double duration, trim, video;
    std::vector<Segment> expected;
  } cases[] = {
      {false, 10, 2, 20, {{2, 0, 8}}},  // the last 12 s of the movie are silent
      {true, 10, 2, 20, {{2, 0, 8}, {2, 8, 8}, {2, 16, 4}}},
      {true, 10, 0, 5, {{0, 0, 5}}},  // cut where the picture ends
      {true, 10, 10, 20, {}},         // nothing left after the trim
      {true, 10, 9.9995, 20, {}},     // nor within a millisecond of it
      {false, 10, -3, 5, {{0, 0, 5}}},
      {false, 10, nan, 20, {{0, 0, 10}}},
      {true, 10, 0, 20.0004, {{0, 0, 10}, {0, 10, 10}}},  // a leftover under half a millisecond
      {true, 10, 0, 0, {}},
      {true, 10, 0, -5, {}},
      {true, 10, 0, infinity, {}},
      {true, infinity, 0, 20, {}},
      {true, nan, 0, 20, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.loop << " " << c.duration << " " << c.trim << " " << c.video);
    EXPECT_EQ(AudioMixBuilder::segments(c.loop, c.duration, c.trim, c.video), c.expected);
  }
  EXPECT_EQ(AudioMixBuilder::segments(true, 0.01, 0, 1e9).size(), AudioMixBuilder::maximumSegments);
}

TEST(AudioMixBuilder, FadesFollowThePictureOrTheirOwn) {
  const struct {
    double ownIn, ownOut, audioEnd, video, sequenceIn, sequenceOut;
    Fades expected;
  } cases[] = {
      {0, 1, 20, 20, 0, 2, {0, 2}},       // runs to the end: the sequence's longer fade
      {0, 3, 20, 20, 0, 2, {0, 3}},       // the soundtrack's own is longer
      {0, 1, 8, 20, 0, 2, {0, 1}},        // stops early: its own
      {0, 1, 19.9995, 20, 0, 2, {0, 2}},  // within a millisecond of the end counts as the end
      {1, 0, 20, 20, 2, 0, {2, 0}},       // the longer fade-in
      {3, 3, 4, 10, 0, 0, {2, 2}},        // together longer than the audio: shortened alike
      {1, 0, 20, 20, nan, infinity, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownIn << " " << c.ownOut << " " << c.audioEnd);
    Soundtrack soundtrack;
    soundtrack.fadeInSeconds = c.ownIn;
    soundtrack.fadeOutSeconds = c.ownOut;
    const Fades fades =
        AudioMixBuilder::fades(soundtrack, c.audioEnd, c.video, c.sequenceIn, c.sequenceOut);
    EXPECT_DOUBLE_EQ(fades.fadeIn, c.expected.fadeIn);
    EXPECT_DOUBLE_EQ(fades.fadeOut, c.expected.fadeOut);
  }
}

TEST(AudioMixBuilder, VolumeFollowsItsRamps) {
  const AudioMixBuilder::VolumeMix mix{0.0f, {{0.0f, 0.8f, 0, 100}, {0.8f, 0.0f, 900, 100}}};
  EXPECT_FLOAT_EQ(mix.volume(-1), 0.0f);
  EXPECT_FLOAT_EQ(mix.volume(0), 0.0f);
  EXPECT_FLOAT_EQ(mix.volume(50), 0.4f);
  EXPECT_FLOAT_EQ(mix.volume(100), 0.8f);  // each ramp's end level holds until the next
  EXPECT_FLOAT_EQ(mix.volume(899), 0.8f);
  EXPECT_FLOAT_EQ(mix.volume(975), 0.2f);
  EXPECT_FLOAT_EQ(mix.volume(5000), 0.0f);
  EXPECT_FLOAT_EQ((AudioMixBuilder::VolumeMix{0.6f, {}}).volume(123), 0.6f);

  EXPECT_EQ(AudioMixBuilder::framesIn({300 * 1001, 30000}), 480480);  // 300 frames at 29.97
  EXPECT_EQ(AudioMixBuilder::framesIn({1, 96000}), 1);                // halves away from zero
  EXPECT_EQ(AudioMixBuilder::framesIn({5, 0}), 0);
  EXPECT_EQ(AudioMixBuilder::framesIn({std::numeric_limits<std::int64_t>::max(), 1}),
            std::numeric_limits<std::int64_t>::max());
}

class AudioMixBuild : public testing::Test {
 protected:
  void SetUp() override {
    // Ten seconds of mono tone.
    fixtures::writeWav(folder / "song.wav", 48000, 1, fixtures::sine(48000, 1, 480000, 440, 0.5),
                       fixtures::WavEncoding::pcm16);
    Clip clip;
    clip.durationFrames = 300;
    project.clips.assign({clip, clip});  // 20 s at 30 fps
    project.sequence.frameRate = FrameRate(30, 1);
    Soundtrack soundtrack;
    soundtrack.path = (folder / "song.wav").string();
    soundtrack.durationSeconds = 10;
    soundtrack.trimInSeconds = 2;
    soundtrack.volume = 0.8;
    soundtrack.fadeInSeconds = 0;
    soundtrack.fadeOutSeconds = 0.5;
    project.soundtrack = soundtrack;
  }

  TemporaryFolder folder;
  Project project;
};

TEST_F(AudioMixBuild, LoopsToThePicturesEndAndFadesWithIt) {
  project.soundtrack->loop = true;
  project.sequence.fadeOutFrames = 30;  // one second, longer than the soundtrack's own
  const auto mix = AudioMixBuilder::build(project);
  ASSERT_TRUE(mix.has_value()) << mix.error().message();
  ASSERT_TRUE(mix->has_value());
  EXPECT_EQ((*mix)->composition.path, project.soundtrack->path);
  EXPECT_EQ((*mix)->composition.segments,
            (std::vector<TrackSegment>{
                {96000, 0, 384000}, {96000, 384000, 384000}, {96000, 768000, 192000}}));
  EXPECT_EQ((*mix)->duration, (MediaTime{960000, 48000}));
  // No fade-in: the volume holds from the start.
  EXPECT_EQ((*mix)->audioMix.volumeAtStart, 0.8f);
  EXPECT_EQ((*mix)->audioMix.ramps, (std::vector<VolumeRamp>{{0.8f, 0.0f, 912000, 48000}}));
}

TEST_F(AudioMixBuild, StopsEarlyWithItsOwnFadeOut) {
  project.sequence.fadeInFrames = 15;  // half a second
  project.sequence.fadeOutFrames = 30;
  const auto mix = AudioMixBuilder::build(project);
  ASSERT_TRUE(mix.has_value() && mix->has_value());
  EXPECT_EQ((*mix)->composition.segments, (std::vector<TrackSegment>{{96000, 0, 384000}}));
  EXPECT_EQ((*mix)->duration, (MediaTime{384000, 48000}));
  EXPECT_EQ((*mix)->audioMix.volumeAtStart, 0.0f);
  EXPECT_EQ((*mix)->audioMix.ramps,
            (std::vector<VolumeRamp>{{0.0f, 0.8f, 0, 24000}, {0.8f, 0.0f, 360000, 24000}}));
}

// A looping MP3 repeats as it is heard. Its container counts the encoder's padding, which the
// decoder drops; each repeat starts right after the last decoded frame, so the sound at the
// start of every pass is the sound at the start of the first.
TEST_F(AudioMixBuild, ALoopedMP3RepeatsByItsDecodedLength) {
  fixtures::writeWav(folder / "tone.wav", 48000, 1, fixtures::sine(48000, 1, 72000, 440, 0.5),
                     fixtures::WavEncoding::pcm16);
  ASSERT_TRUE(fixtures::runFfmpeg("-i " + fixtures::quoted(folder / "tone.wav") +
                                  " -c:a libmp3lame -b:a 128k " +
                                  fixtures::quoted(folder / "tone.mp3")));
  const std::string path = (folder / "tone.mp3").string();
  std::int64_t decodedFrames = 0;
  {
    auto decoder = AudioDecoder::open(path, {AudioMixBuilder::sampleRate, 1});
    ASSERT_TRUE(decoder.has_value());
    const std::optional<double> reported = decoder->durationSeconds();
    ASSERT_TRUE(reported.has_value());
    ASSERT_TRUE(decoder->readAll({}, [&](const AudioBlock& block) {
      decodedFrames += static_cast<std::int64_t>(block.frameCount);
    }));
    // The fixture shows the fault: the container says more than the decoder gives.
    ASSERT_GT(*reported * AudioMixBuilder::sampleRate - static_cast<double>(decodedFrames), 100);
  }

  project.soundtrack->path = path;
  project.soundtrack->durationSeconds = 1.5;
  project.soundtrack->trimInSeconds = 0;
  project.soundtrack->volume = 1;
  project.soundtrack->fadeOutSeconds = 0;
  project.soundtrack->loop = true;
  project.clips.assign(std::vector<Clip>(1, [] {
    Clip clip;
    clip.durationFrames = 150;  // five seconds at 30 fps: three full passes and a part
    return clip;
  }()));
  const auto mix = AudioMixBuilder::build(project);
  ASSERT_TRUE(mix.has_value() && mix->has_value());
  const auto& segments = (*mix)->composition.segments;
  ASSERT_GE(segments.size(), 3u);
  for (std::size_t i = 0; i + 1 < segments.size(); ++i)
    EXPECT_EQ(segments[i].frameCount, decodedFrames) << i;

  auto reader = AudioMixReader::open(**mix, (*mix)->duration.value);
  ASSERT_TRUE(reader.has_value()) << reader.error().message();
  std::vector<float> left;  // the movie's first channel
  while (true) {
    auto block = reader->next();
    ASSERT_TRUE(block.has_value());
    if (block->empty()) break;
    for (std::size_t i = 0; i < block->frameCount(); ++i)
      left.push_back(block->samples[i * AudioMixBuilder::channelCount]);
  }
  const auto pass = static_cast<std::size_t>(decodedFrames);
  ASSERT_GT(left.size(), 2 * pass + 4800);
  double worst = 0;
  for (std::size_t i = 0; i < 4800; ++i) {
    worst = std::max(worst, static_cast<double>(std::abs(left[pass + i] - left[i])));
    worst = std::max(worst, static_cast<double>(std::abs(left[2 * pass + i] - left[i])));
  }
  EXPECT_LT(worst, 1e-4);
}

TEST_F(AudioMixBuild, GoesWithoutAudioOrFails) {
  fixtures::writeFile(folder / "list.wav", "Milk\nBread\n");
  ASSERT_TRUE(fixtures::runFfmpeg("-f lavfi -i testsrc=duration=1:size=64x48:rate=10 -c:v mpeg4 " +
                                  fixtures::quoted(folder / "silent.mp4")));
  const auto withPath = [&](const std::string& name) {
    Project changed = project;
    changed.soundtrack->path = (folder / name).string();
    return changed;
  };
  Project none = project;
  none.soundtrack.reset();
  Project muted = project;
  muted.soundtrack->muted = true;
  Project trimmedAway = project;
  trimmedAway.soundtrack->trimInSeconds = 10;
  Project empty = project;
  empty.clips.assign(std::vector<Clip>{});

  for (const Project& p : {none, muted, trimmedAway, empty, withPath("silent.mp4")}) {
    const auto mix = AudioMixBuilder::build(p);
    ASSERT_TRUE(mix.has_value()) << mix.error().message();
    EXPECT_FALSE(mix->has_value());
  }
  // Not to be read: no audio, and the file is never opened.
  const auto denied = AudioMixBuilder::build(project, [](const std::string&) { return false; });
  ASSERT_TRUE(denied.has_value());
  EXPECT_FALSE(denied->has_value());

  // Readable by permission, yet it can't be opened or understood: the export fails.
  const auto allowed = [](const std::string&) { return true; };
  const auto missing = AudioMixBuilder::build(withPath("gone.wav"), allowed);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, AudioError::Kind::openFailed);
  const auto garbled = AudioMixBuilder::build(withPath("list.wav"));
  ASSERT_FALSE(garbled.has_value());
  EXPECT_EQ(garbled.error().kind, AudioError::Kind::unrecognizedFormat);
}

}  // namespace audio_mix_builder_test
}  // namespace quorvale
