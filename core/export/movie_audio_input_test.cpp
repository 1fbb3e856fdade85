#include "core/export/movie_audio_input.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/av/movie_test_probe.hpp"

namespace quorvale {
namespace movie_audio_input_test {

TEST(MovieAudioInput, RunsAtMostASecondAheadOfThePicturesUntilTheyAreAllWritten) {
  fixtures::TemporaryFolder folder;
  const auto file = folder / "sound.mp4";
  auto muxer = MovieMuxer::create(file, "mp4");
  ASSERT_TRUE(muxer.has_value()) << muxer.error().detail;
  auto encoder = AudioEncoder::open(AudioEncoder::Codec::aac);
  ASSERT_TRUE(encoder.has_value());
  AVCodecParameters* parameters = avcodec_parameters_alloc();
  ASSERT_TRUE(encoder->copyParameters(*parameters).has_value());
  const auto stream = muxer->addStream(*parameters, AudioEncoder::timeBase());
  avcodec_parameters_free(&parameters);
  ASSERT_TRUE(stream.has_value());
  ASSERT_TRUE(muxer->start(600).has_value());

  MovieAudioInput input(std::move(*encoder), *muxer, *stream);
  int wakes = 0;
  input.requestMediaDataWhenReady([&wakes] { ++wakes; });
  const std::vector<float> halfSecond = fixtures::sine(48000, 2, 24000, 440, 0.3);

  // The audio may reach one second past the pictures (none yet), and no further.
  EXPECT_TRUE(input.isReadyForMoreMediaData());
  ASSERT_TRUE(input.append(halfSecond, 0));
  ASSERT_TRUE(input.append(halfSecond, 24000));
  EXPECT_TRUE(input.isReadyForMoreMediaData());
  ASSERT_TRUE(input.append(halfSecond, 48000));
  EXPECT_FALSE(input.isReadyForMoreMediaData());

  // Pictures up to half a second make room for half a second more, and say so.
  input.videoReached(24000);
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(input.isReadyForMoreMediaData());
  input.videoReached(24000);  // no progress, no call
  EXPECT_EQ(wakes, 1);
  ASSERT_TRUE(input.append(halfSecond, 72000));
  EXPECT_FALSE(input.isReadyForMoreMediaData());

  // Once the pictures are done, the rest of the audio may come.
  input.videoFinished();
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(input.isReadyForMoreMediaData());
  input.markAsFinished();
  EXPECT_EQ(input.failure(), std::nullopt);
  ASSERT_TRUE(muxer->finish().has_value());

  const Json audio = fixtures::streamOfType(fixtures::probeMovie(file), "audio");
  EXPECT_EQ(audio.value("codec_name", ""), "aac");
  EXPECT_NEAR(fixtures::numberIn(audio, "duration"), 2.0, 0.03);

  // A movie that is no longer being written refuses more audio, and says why.
  EXPECT_FALSE(input.append(halfSecond, 96000));
  EXPECT_TRUE(input.failure().has_value());
}

}  // namespace movie_audio_input_test
}  // namespace quorvale
