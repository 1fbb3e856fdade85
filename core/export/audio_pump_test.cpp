#include "core/export/audio_pump.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/platform/av/audio_encoder.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale {
namespace {

using AudioMixBuilder::Mix;
using fixtures::TemporaryFolder;

// A writer's audio input that takes a few blocks at a time and is then busy until its own
// thread (standing in for the video side of the writer) frees it again and asks for more.
class BusyInput : public AudioInput {
 public:
  // Takes `burst` blocks between two busy spells (0: never ready) and refuses the block with
  // the index `refuseBlock`.
  explicit BusyInput(std::size_t burst, std::optional<std::size_t> refuseBlock = std::nullopt)
      : burst_(burst), refuseBlock_(refuseBlock) {}
  ~BusyInput() override {
    if (writer_.joinable()) {
      writer_.request_stop();
      writer_.join();
    }
  }

  bool isReadyForMoreMediaData() override {
    std::lock_guard lock(mutex_);
    return taken_ < burst_;
  }

  bool append(std::span<const float> interleaved, std::int64_t presentationFrame) override {
    std::lock_guard lock(mutex_);
    if (refuseBlock_ == blocks) return false;
    if (presentationFrame != end) contiguous = false;
    const auto frames = static_cast<std::int64_t>(interleaved.size() / 2);
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
      if (interleaved[i] != 0.0f)
        lastSounding = presentationFrame + static_cast<std::int64_t>(i / 2);
    }
    end = presentationFrame + frames;
    ++blocks;
    ++taken_;
    return true;
  }

  void markAsFinished() override {
    std::lock_guard lock(mutex_);
    ++finishedMarks;
  }

  void requestMediaDataWhenReady(std::function<void()> dataWanted) override {
    writer_ = std::jthread([this, dataWanted = std::move(dataWanted)](std::stop_token stop) {
      while (!stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        bool freed = false;
        {
          std::lock_guard lock(mutex_);
          if (burst_ > 0 && taken_ >= burst_) {
            taken_ = 0;
            freed = true;
          }
        }
        if (freed) dataWanted();
      }
    });
  }

  // Read once the pump is done.
  std::size_t blocks = 0;
  std::int64_t end = 0;  // the frame after the last one appended
  std::int64_t lastSounding = -1;
  bool contiguous = true;
  int finishedMarks = 0;

 private:
  std::size_t burst_;
  std::optional<std::size_t> refuseBlock_;
  std::mutex mutex_;
  std::size_t taken_ = 0;
  std::jthread writer_;
};

Mix wholeFileMix(const std::filesystem::path& path, std::int64_t frames) {
  Mix mix;
  mix.composition = {path.string(), {{0, 0, frames}}};
  mix.duration = {frames, AudioMixBuilder::sampleRate};
  return mix;
}

TEST(AudioPump, DeliversALongSoundtrackToItsLastSampleThroughABusyInput) {
  TemporaryFolder folder;
  // Ten minutes of tone, compressed as soundtracks usually are, at a rate the mix converts.
  ASSERT_TRUE(fixtures::runFfmpeg(
      "-f lavfi -i sine=frequency=440:sample_rate=24000:duration=600 -ac 1 -c:a libmp3lame "
      "-b:a 32k " +
      fixtures::quoted(folder / "long.mp3")));
  Project project;
  project.sequence.frameRate = FrameRate(30, 1);
  Clip clip;
  clip.durationFrames = 18000;
  project.clips.assign({clip});
  Soundtrack soundtrack;
  soundtrack.path = (folder / "long.mp3").string();
  soundtrack.fadeOutSeconds = 0;
  project.soundtrack = soundtrack;
  const auto mix = AudioMixBuilder::build(project);
  ASSERT_TRUE(mix.has_value()) << mix.error().message();
  ASSERT_TRUE(mix->has_value());

  BusyInput input(4);
  auto pump = AudioPump::make(**mix, input, project.sequence.frameRate.time(18000));
  ASSERT_TRUE(pump.has_value()) << pump.error().text;
  pump->start();
  ASSERT_TRUE(pump->waitUntilDone().has_value());

  // The input was busy thousands of times and the audio still runs to its end: ten minutes
  // at 48 kHz, within one frame of the source's codec (576 samples at 24 kHz).
  constexpr std::int64_t tenMinutes = 600 * 48000;
  constexpr std::int64_t codecFrame = 1152;
  EXPECT_GT(input.blocks, 10000u);
  EXPECT_TRUE(input.contiguous);
  EXPECT_EQ(input.end, AudioMixBuilder::framesIn((*mix)->duration));
  EXPECT_NEAR(static_cast<double>(input.end), tenMinutes, codecFrame);
  EXPECT_NEAR(static_cast<double>(input.lastSounding), tenMinutes, codecFrame);
  EXPECT_EQ(input.finishedMarks, 1);
}

TEST(AudioPump, ReadsNoFurtherThanTheMovie) {
  TemporaryFolder folder;
  fixtures::writeWav(folder / "song.wav", 48000, 2, fixtures::sine(48000, 2, 480000, 440, 0.5));
  BusyInput input(1);
  auto pump = AudioPump::make(wholeFileMix(folder / "song.wav", 480000), input,
                              FrameRate(30, 1).time(150));  // five seconds
  ASSERT_TRUE(pump.has_value());
  pump->start();
  ASSERT_TRUE(pump->waitUntilDone().has_value());
  EXPECT_EQ(input.end, 240000);
  EXPECT_EQ(input.finishedMarks, 1);
  // Done stays done, with the same answer.
  pump->finish("Cancelled.");
  EXPECT_TRUE(pump->waitUntilDone().has_value());
}

// An input over the real encoder, as the exporter's would be.
class EncodingInput : public AudioInput {
 public:
  explicit EncodingInput(AudioEncoder encoder) : encoder_(std::move(encoder)) {}
  bool isReadyForMoreMediaData() override { return true; }
  bool append(std::span<const float> interleaved, std::int64_t presentationFrame) override {
    auto made = encoder_.encode(interleaved, presentationFrame);
    if (!made) return false;
    for (auto& p : *made) packets.push_back(std::move(p));
    return true;
  }
  void markAsFinished() override {
    auto made = encoder_.finish();
    if (!made) return;
    for (auto& p : *made) packets.push_back(std::move(p));
  }
  void requestMediaDataWhenReady(std::function<void()>) override {}

  std::vector<ffmpeg::Packet> packets;

 private:
  AudioEncoder encoder_;
};

TEST(AudioPump, FeedsTheEncoderEverySample) {
  TemporaryFolder folder;
  fixtures::writeWav(folder / "song.wav", 44100, 1, fixtures::sine(44100, 1, 3 * 44100, 440, 0.5));
  for (const auto codec : {AudioEncoder::Codec::aac, AudioEncoder::Codec::linearPCM}) {
    auto encoder = AudioEncoder::open(codec);
    ASSERT_TRUE(encoder.has_value());
    const int padding = encoder->initialPadding();
    EncodingInput input(std::move(*encoder));
    auto pump = AudioPump::make(wholeFileMix(folder / "song.wav", 144000), input,
                                FrameRate(25, 1).time(75));
    ASSERT_TRUE(pump.has_value());
    pump->start();
    ASSERT_TRUE(pump->waitUntilDone().has_value());
    ASSERT_FALSE(input.packets.empty());
    EXPECT_EQ(input.packets.front()->pts, -padding);
    const AVPacket& last = *input.packets.back();
    EXPECT_EQ(last.pts + last.duration, 144000);
  }
}

TEST(AudioPump, ReportsWhatWentWrong) {
  TemporaryFolder folder;
  fixtures::writeWav(folder / "song.wav", 48000, 2, fixtures::sine(48000, 2, 96000, 440, 0.5));
  const Mix mix = wholeFileMix(folder / "song.wav", 96000);
  const MediaTime movie{2, 1};

  {
    BusyInput input(4);
    const auto missing = AudioPump::make(wholeFileMix(folder / "gone.wav", 96000), input, movie);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().text,
              "Couldn't read the soundtrack: Couldn't open the audio file: No such file or "
              "directory");
    const auto nothing = AudioPump::make(Mix{}, input, movie);
    ASSERT_FALSE(nothing.has_value());
    EXPECT_EQ(nothing.error().text, "Couldn't mix the soundtrack.");
  }
  {
    BusyInput input(2, 3);
    auto pump = AudioPump::make(mix, input, movie);
    ASSERT_TRUE(pump.has_value());
    pump->start();
    EXPECT_EQ(pump->waitUntilDone(), std::unexpected(AudioPumpError{"Couldn't write audio."}));
    EXPECT_EQ(input.blocks, 3u);
    EXPECT_EQ(input.finishedMarks, 0);
  }
  {
    // An input that never gets ready again: the exporter's failure path stops the pump, and
    // the input is left for the exporter to cancel.
    BusyInput input(0);
    auto pump = AudioPump::make(mix, input, movie);
    ASSERT_TRUE(pump.has_value());
    pump->start();
    std::thread failure([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pump->cancel();
    });
    EXPECT_EQ(pump->waitUntilDone(), std::unexpected(AudioPumpError{"Cancelled."}));
    failure.join();
    pump->finish(std::nullopt);  // the first finish holds
    EXPECT_EQ(pump->waitUntilDone(), std::unexpected(AudioPumpError{"Cancelled."}));
    EXPECT_EQ(input.finishedMarks, 0);
  }
  {
    // Left waiting on an input that is never ready, the pump still goes away.
    BusyInput input(0);
    auto pump = AudioPump::make(mix, input, movie);
    ASSERT_TRUE(pump.has_value());
    pump->start();
  }
}

}  // namespace
}  // namespace quorvale
