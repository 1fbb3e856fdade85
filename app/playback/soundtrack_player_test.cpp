/*
 * Checks the player against files written into a temporary folder. Sound time is `now`, stepped by
 * hand, and the null output plays by it, while the decoder works in real time. The tests therefore
 * process events until the opening has ended and the ring is full before they move the clock. The
 * last test uses the default output and the real clock instead.
 */
#include "app/playback/soundtrack_player.hpp"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <cmath>
#include <filesystem>

#include "app/platform/qt_test_support.hpp"
#include "core/media/file_access.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace soundtrack_player_test {

constexpr int rate = 48000;
constexpr double toneSeconds = 4.0;

// A device stand-in: plays like the null output, can be made to fail.
class FailingDevice final : public AudioOutput {
 public:
  explicit FailingDevice(SecondsClock clock) : inner_(makeNullAudioOutput(std::move(clock))) {}
  PcmFormat format() const override { return inner_->format(); }
  bool start(PcmSource& source) override { return inner_->start(source); }
  void suspend() override { inner_->suspend(); }
  void resume() override { inner_->resume(); }
  void stop() override { inner_->stop(); }
  void flush() override { inner_->flush(); }
  void setVolume(double volume) override { inner_->setVolume(volume); }
  double volume() const override { return inner_->volume(); }
  std::int64_t unplayedBytes() override { return inner_->unplayedBytes(); }
  // Says it is not the null output although it plays through one, since replaceFailedOutput()
  // leaves a null output in place.
  bool isNull() const override { return false; }
  void fail() { onFailure(); }

 private:
  std::unique_ptr<AudioOutput> inner_;
};

class SoundtrackPlayerTest : public ::testing::Test {
 protected:
  SoundtrackPlayerTest() {
    const auto tone =
        fixtures::sine(rate, 2, static_cast<std::size_t>(rate * toneSeconds), 440, 0.5);
    fixtures::writeWav(tonePath, rate, 2, tone);
  }

  SoundtrackPlayer::Options options(FileAccess* registry = nullptr) {
    SoundtrackPlayer::Options o;
    o.registry = registry;
    o.clock = [this] { return now; };
    o.makeOutput = [this] { return makeNullAudioOutput([this] { return now; }); };
    return o;
  }
  void loadAndSettle(SoundtrackPlayer& player, const std::filesystem::path& path) {
    // The worker's result reaches the player through the event loop, so without processing events
    // a readable file would never settle.
    player.load(path.string());
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return player.isSettled(); }));
  }
  // Moves the clock on, lets the decoder refill the ring and keeps the player in step.
  void advance(SoundtrackPlayer& player, double seconds, double fileTime, double volume = 1.0) {
    // The decoder runs in real time, far ahead of the hand-stepped clock: let it fill first.
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return player.isBuffered(); }));
    // The steps used here, 0.3 s at most, stay below the half second the ring holds.
    now += seconds;
    player.currentTime();  // the null output takes what the time passed asks for
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return player.isBuffered(); }));
    player.sync(fileTime, false, volume);
  }

  qt_test::TestApplication application;
  fixtures::TemporaryFolder folder;
  std::filesystem::path tonePath = folder / "tone.wav";
  double now = 1000.0;
};

TEST_F(SoundtrackPlayerTest, StaysInStepWithTheClockAtNormalSpeed) {
  SoundtrackPlayer player(options());
  loadAndSettle(player, tonePath);
  ASSERT_TRUE(player.hasPlayer());
  EXPECT_NEAR(*player.duration(), toneSeconds, 0.01);
  player.sync(0.0, false, 0.5);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(player.output()->volume(), 0.5);
  double t = 0.0;
  for (int step = 0; step < 375; ++step) {  // 3 s in ticks of 8 ms
    t += 0.008;
    advance(player, 0.008, t);
    ASSERT_NEAR(*player.currentTime(), t, 0.08) << "at " << t;
  }
  // Without this check the loop could pass by seeking alone, because sync() itself corrects drift
  // above 0.08.
  EXPECT_EQ(player.resyncCount(), 0);
  EXPECT_NEAR(*player.lastDrift(), 0.0, 0.01);
}

TEST_F(SoundtrackPlayerTest, ResyncsOnlyBeyondTheThresholdAndPausesPastTheEnd) {
  SoundtrackPlayer player(options());
  loadAndSettle(player, tonePath);
  player.sync(1.0, false, 1.0);
  advance(player, 0.1, 1.1);
  // `now` stands still from here on, so the position changes only through seeks and each drift
  // follows from the time asked for.
  const double heard = *player.currentTime();
  // Behind by 0.05, under the 0.08 threshold: the drift is recorded but nothing moves.
  player.sync(heard + 0.05, false, 1.0);
  EXPECT_EQ(player.resyncCount(), 0);
  EXPECT_NEAR(*player.lastDrift(), -0.05, 0.005);
  player.sync(heard + 0.1, false, 1.0);
  EXPECT_EQ(player.resyncCount(), 1);
  // seekTo() sets the head itself, so the new time holds before the decoder has followed.
  EXPECT_NEAR(*player.currentTime(), heard + 0.1, 0.001);
  player.sync(2.0, true, 1.0);
  EXPECT_FALSE(player.isPlaying());
  player.sync(2.0, false, 1.0);
  EXPECT_TRUE(player.isPlaying());
  player.sync(toneSeconds + 0.1, false, 1.0);
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundtrackPlayerTest, FilesThatCannotPlayGiveNoPlayer) {
  const auto truncated = folder / "truncated.wav";
  // 30 bytes end inside the usual 44-byte WAV header.
  fixtures::writeFile(truncated, fixtures::readFile(tonePath).substr(0, 30));
  const auto empty = folder / "empty.wav";
  // Without samples there is no first block to play, so opened() gets `ok` as false.
  fixtures::writeWav(empty, rate, 2, std::vector<float>{});
  const auto text = folder / "notes.wav";
  fixtures::writeFile(text, "not audio at all");
  for (const auto& path : {folder / "missing.wav", truncated, empty, text}) {
    SCOPED_TRACE(path.string());
    SoundtrackPlayer player(options());
    loadAndSettle(player, path);
    EXPECT_FALSE(player.hasPlayer());
    EXPECT_FALSE(player.currentTime());
    player.sync(0.0, false, 1.0);
    EXPECT_FALSE(player.isPlaying());
  }
}

TEST_F(SoundtrackPlayerTest, AFileRefusedForAccessPlaysOnceReadable) {
  const auto keyFile = folder / "key";
  // The tone lies outside the one folder given to the sandbox, so load() stops at canRead() and
  // settles without the worker.
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  FileAccess registry(sandbox, keyFile);
  SoundtrackPlayer player(options(&registry));
  loadAndSettle(player, tonePath);
  EXPECT_FALSE(player.hasPlayer());
  player.load(tonePath.string());  // still refused: nothing changes
  EXPECT_FALSE(player.hasPlayer());
  sandbox->handOver(tonePath);  // the grant is adopted
  // The path is the same, but the failure was `unreadable` and canRead() now holds, so load() goes
  // on to open the file.
  loadAndSettle(player, tonePath);
  EXPECT_TRUE(player.hasPlayer());
}

TEST_F(SoundtrackPlayerTest, AnUndecodableFileIsNotTriedAgainUntilThePathChanges) {
  const auto path = folder / "song.wav";
  fixtures::writeFile(path, "not audio at all");
  SoundtrackPlayer player(options());
  loadAndSettle(player, path);
  EXPECT_FALSE(player.hasPlayer());
  // The file could play now, but load() returns early for an equal path after `undecodable`, and
  // the player still counts as settled from the old failure.
  std::filesystem::copy_file(tonePath, path, std::filesystem::copy_options::overwrite_existing);
  loadAndSettle(player, path);
  EXPECT_FALSE(player.hasPlayer());
  // Another path clears the failure and replaces loadedPath_, so the song is opened afresh after
  // it.
  loadAndSettle(player, tonePath);
  loadAndSettle(player, path);
  EXPECT_TRUE(player.hasPlayer());
}

TEST_F(SoundtrackPlayerTest, AFileRemovedWhilePlayingPauses) {
  const auto path = folder / "song.wav";
  std::filesystem::copy_file(tonePath, path);
  SoundtrackPlayer player(options());
  loadAndSettle(player, path);
  player.sync(0.0, false, 1.0);
  advance(player, 0.1, 0.1);
  ASSERT_TRUE(player.isPlaying());
  std::filesystem::remove(path);
  // The last check was made when playing began, by now 0.4 s of clock time ago and more than the
  // 0.25 s between checks, so this sync() looks at the path again.
  advance(player, 0.3, 0.4);
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundtrackPlayerTest, ALostDeviceHandsOverToTheNullOutputKeepingTheClock) {
  auto o = options();
  FailingDevice* device = nullptr;
  o.makeOutput = [&]() -> std::unique_ptr<AudioOutput> {
    auto made = std::make_unique<FailingDevice>([this] { return now; });
    // The player owns the device, so this pointer holds only until the replacement destroys it.
    device = made.get();
    return made;
  };
  SoundtrackPlayer player(o);
  loadAndSettle(player, tonePath);
  player.sync(0.5, false, 0.7);
  advance(player, 0.2, 0.7, 0.7);
  const double before = *player.currentTime();
  // Only queues the replacement, which takes place when the events are processed.
  device->fail();
  qt_test::processPendingEvents();
  ASSERT_TRUE(player.output()->isNull());
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(player.output()->volume(), 0.7);
  // The clock has not moved and the ring's head was kept, so the position must not jump.
  EXPECT_NEAR(*player.currentTime(), before, 0.001);
  advance(player, 0.2, 0.9, 0.7);
  // The start at 0.5 and two steps of 0.2 make 0.9, reached by playing on, as no resync is
  // counted.
  EXPECT_NEAR(*player.currentTime(), 0.9, 0.01);
  EXPECT_EQ(player.resyncCount(), 0);
}

// Only where an audio device exists (a PulseAudio null sink in CI): the same run on the real
// sink, on the real clock.
TEST_F(SoundtrackPlayerTest, StaysInStepOnARealDevice) {
  if (QMediaDevices::defaultAudioOutput().isNull()) GTEST_SKIP() << "no audio device";
  SoundtrackPlayer::Options o;
  SoundtrackPlayer player(o);
  loadAndSettle(player, tonePath);
  ASSERT_TRUE(player.hasPlayer());
  const auto clock = steadySeconds();
  const double start = clock();
  player.sync(0.0, false, 0.1);
  while (clock() - start < 2.0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 8);
    player.sync(clock() - start, false, 0.1);
  }
  // The bound equals resyncThreshold, up to which sync() lets the sound drift.
  EXPECT_NEAR(*player.currentTime(), clock() - start, 0.08);
}

}  // namespace soundtrack_player_test
}  // namespace quorvale::app
