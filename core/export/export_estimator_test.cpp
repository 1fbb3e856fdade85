/*
 * Checks the estimator's figures and warnings on projects built in memory. The helpers at the top
 * make a project, a soundtrack and settings; the tests adjust copies of them and run tables of
 * cases through `estimate`. Offline photos are simulated by putting their ids in the `missing`
 * set, so no image or music file is needed. Many figures are compared exactly, so changing a
 * constant, or even the order of a multiplication, in the estimator can make a row fail.
 */
#include "core/export/export_estimator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quorvale {
namespace {

using W = ExportWarning;

// A project whose clips show the given assets for the given numbers of frames.
Project projectWith(const std::vector<std::pair<Uuid, std::int64_t>>& clips,
                    PixelSize size = {1920, 1080}, FrameRate rate = StandardRates::fps30) {
  Project project;
  // The size goes through the sequence's setter, while the frame rate is assigned directly.
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  std::vector<Clip> list;
  for (const auto& [asset, frames] : clips) {
    Clip clip;
    clip.assetID = asset;
    clip.durationFrames = frames;
    list.push_back(clip);
  }
  // The clips are handed over as one list, in the order given, and their lengths add up to the
  // timeline's.
  project.clips.assign(std::move(list));
  return project;
}

// 300 frames at the default 30 fps, so a bit rate times ten gives the stream's bits.
Project tenSeconds(PixelSize size = {1920, 1080}) {
  return projectWith({{Uuid::random(), 300}}, size);
}

// The path is only a label here: the estimator goes by the duration, trim, loop and mute, and
// doesn't open the file.
Soundtrack soundtrack(double duration, bool loop) {
  Soundtrack s;
  s.path = "/music/song.m4a";
  s.durationSeconds = duration;
  s.loop = loop;
  return s;
}

// Fields not named here keep their defaults; tests that need a scale or a GIF frame rate set it on
// the result.
ExportSettings settings(ExportContainer container, VideoCodec codec,
                        ExportQuality quality = ExportQuality::high()) {
  ExportSettings s;
  s.container = container;
  s.codec = codec;
  s.quality = quality;
  return s;
}

TEST(ExportEstimator, FiguresOfWholeEstimates) {
  Project withMusic = tenSeconds();
  withMusic.soundtrack = soundtrack(20.0, true);
  ExportSettings gif = settings(ExportContainer::gif, VideoCodec::h264);
  gif.gif.maxFrameRate = 15.0;
  // Copied after the frame rate is set, so both GIFs aim at 15 fps and differ only in scale.
  ExportSettings halfGIF = gif;
  halfGIF.scale = 0.5;

  // The expected estimates below are filled in by position: size, frames, seconds, video rate,
  // audio rate, bytes, audio flag, GIF rate, warnings. Reordering the fields of `ExportEstimate`
  // would shift these values.
  struct Case {
    std::string name;
    Project project;
    ExportSettings settings;
    ExportEstimate expected;
  };
  // The GIF's frames last 0.07 s each, hence 100/7 fps and 143 × 0.07 = 10.01 s. Its bytes are 143
  // × 800 + 2,073,600 × 0.6 = 1,358,560, and × 8 / 10 s gives 1,086,848 bits per second. Half the
  // scale leaves a quarter of the pixels but the same 114,400 bytes of frame overhead, so the file
  // shrinks by less than three quarters.
  const std::vector<Case> cases = {
      {"empty H.264 movie: no header bytes either",
       projectWith({}),
       settings(ExportContainer::mp4, VideoCodec::h264),
       {{1920, 1080}, 0, 0.0, 12441600.0, 0.0, 0, false, std::nullopt, {W::emptyTimeline()}}},
      // (10 × A + 10 × V) × 0.125 × 1.005 lands a hair below 15,951,360 and is truncated.
      {"H.264 with a looping soundtrack",
       withMusic,
       settings(ExportContainer::mp4, VideoCodec::h264),
       {{1920, 1080}, 300, 10.0, 12441600.0, 256000.0, 15955455, true, std::nullopt, {}}},
      {"ProRes 422 carries linear PCM",
       withMusic,
       settings(ExportContainer::mov, VideoCodec::proRes422),
       {{1920, 1080}, 300, 10.0, 147432960.0, 1536000.0, 187146351, true, std::nullopt, {}}},
      // The video rate of a GIF spreads its bytes over the timeline's length, not the GIF's.
      // One still clip: one frame drawn (0.6 bytes a pixel), 143 frames of 800 bytes each.
      {"GIF at 15 fps from 30",
       withMusic,
       gif,
       {{1920, 1080}, 143, 10.01, 1086848.0, 0.0, 1358560, false, 100.0 / 7.0, {}}},
      {"GIF at half size",
       tenSeconds(),
       halfGIF,
       {{960, 540}, 143, 10.01, 340352.0, 0.0, 425440, false, 100.0 / 7.0, {}}},
      {"empty GIF",
       projectWith({}),
       gif,
       {{1920, 1080}, 0, 0.0, 0.0, 0.0, 0, false, 100.0 / 7.0, {W::emptyTimeline()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing is listed as missing, so only the timeline and the format can cause warnings.
    const ExportEstimate e = ExportEstimator::estimate(c.project, c.settings, {});
    EXPECT_EQ(e.outputSize, c.expected.outputSize);
    EXPECT_EQ(e.frameCount, c.expected.frameCount);
    EXPECT_EQ(e.durationSeconds, c.expected.durationSeconds);
    EXPECT_EQ(e.videoBitsPerSecond, c.expected.videoBitsPerSecond);
    EXPECT_EQ(e.audioBitsPerSecond, c.expected.audioBitsPerSecond);
    EXPECT_EQ(e.estimatedBytes, c.expected.estimatedBytes);
    EXPECT_EQ(e.includesAudio, c.expected.includesAudio);
    EXPECT_EQ(e.gifFrameRate, c.expected.gifFrameRate);
    EXPECT_EQ(e.warnings, c.expected.warnings);
    // The fields are compared one by one above so that a failure names the field; this last
    // comparison also covers a field that has no line of its own yet.
    EXPECT_EQ(e, c.expected);
  }
}

TEST(ExportEstimator, WarningsInTheirOrder) {
  const Uuid offlineA = Uuid::random(), offlineB = Uuid::random(), online = Uuid::random();
  // In the missing set but in none of the clips below, so a count that took the whole set would
  // come out too high.
  const Uuid binOnly = Uuid::random();
  const std::unordered_set<Uuid> offline{offlineA, offlineB, binOnly};
  // ProRes in a GIF is on purpose: the codec warning belongs to movies and mustn't appear.
  ExportSettings gif50 = settings(ExportContainer::gif, VideoCodec::proRes4444);
  gif50.gif.maxFrameRate = 50.0;  // at 50 fps every sequence frame is a GIF frame
  const FrameRate fps50 = StandardRates::fps50;

  struct Case {
    std::string name;
    Project project;
    ExportSettings settings;
    std::vector<ExportWarning> warnings;
  };
  // The H.264 rows close in on the limits: both sides exactly at them, then one side 2 pixels
  // over, then the pixel count alone. The row at half scale passes because 8192 × 4608 becomes
  // 4096 × 2304 before the test. The last rows hold two warnings each and so fix their order.
  const std::vector<Case> cases = {
      {"one photo in three clips counts once",
       projectWith({{offlineA, 10}, {online, 10}, {offlineA, 10}, {offlineA, 10}}),
       settings(ExportContainer::mp4, VideoCodec::h264),
       {W::offlineMedia(1)}},
      {"two offline photos",
       projectWith({{offlineA, 10}, {offlineB, 10}}),
       settings(ExportContainer::mp4, VideoCodec::hevc),
       {W::offlineMedia(2)}},
      {"offline only in the bin",
       projectWith({{online, 10}}),
       settings(ExportContainer::mp4, VideoCodec::h264),
       {}},
      {"H.264 at its limit",
       tenSeconds({4096, 2304}),
       settings(ExportContainer::mp4, VideoCodec::h264),
       {}},
      {"H.264 one step wider",
       tenSeconds({4098, 2304}),
       settings(ExportContainer::mp4, VideoCodec::h264),
       {W::h264SizeTooLarge({4098, 2304})}},
      {"H.264 one step taller",
       tenSeconds({4096, 2306}),
       settings(ExportContainer::mov, VideoCodec::h264),
       {W::h264SizeTooLarge({4096, 2306})}},
      {"H.264 within both sides but too many pixels",
       tenSeconds({4000, 2400}),
       settings(ExportContainer::mp4, VideoCodec::h264),
       {W::h264SizeTooLarge({4000, 2400})}},
      {"H.264 beyond the limit at half scale",
       tenSeconds({8192, 4608}),
       [] {
         auto s = settings(ExportContainer::mp4, VideoCodec::h264);
         s.scale = 0.5;
         return s;
       }(),
       {}},
      {"HEVC at any size",
       tenSeconds({8192, 8192}),
       settings(ExportContainer::mp4, VideoCodec::hevc),
       {}},
      {"ProRes 422 in MPEG-4",
       tenSeconds(),
       settings(ExportContainer::mp4, VideoCodec::proRes422),
       {W::codecNeedsQuickTime(VideoCodec::proRes422)}},
      {"ProRes 4444 in MPEG-4, large",
       tenSeconds({8192, 8192}),
       settings(ExportContainer::mp4, VideoCodec::proRes4444),
       {W::codecNeedsQuickTime(VideoCodec::proRes4444)}},
      {"ProRes 422 in QuickTime",
       tenSeconds(),
       settings(ExportContainer::mov, VideoCodec::proRes422),
       {}},
      {"GIF of 600 frames, whatever the codec",
       projectWith({{online, 600}}, {1920, 1080}, fps50),
       gif50,
       {}},
      {"GIF of 601 frames",
       projectWith({{online, 601}}, {1920, 1080}, fps50),
       gif50,
       {W::largeGIF(601)}},
      {"GIF of H.264-sized frames",
       projectWith({{online, 10}}, {8192, 8192}, fps50),
       [&] {
         // Works on a copy, so the rows that use `gif50` itself keep its ProRes codec.
         auto s = gif50;
         s.codec = VideoCodec::h264;
         return s;
       }(),
       {}},
      {"offline before the GIF size",
       projectWith({{offlineB, 700}}, {1920, 1080}, fps50),
       gif50,
       {W::offlineMedia(1), W::largeGIF(700)}},
      {"empty timeline",
       projectWith({}),
       settings(ExportContainer::mp4, VideoCodec::proRes422),
       {W::emptyTimeline(), W::codecNeedsQuickTime(VideoCodec::proRes422)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `unreadable` is left at its empty default, so each missing photo in use counts as offline.
    // Comparing whole vectors checks the order and also that nothing extra is reported.
    EXPECT_EQ(ExportEstimator::estimate(c.project, c.settings, offline).warnings, c.warnings);
  }
}

TEST(ExportEstimator, WhenTheSoundtrackCounts) {
  // Ten seconds at a custom 8 Mbit/s: the bytes show how many seconds of AAC were counted.
  const auto mp4 = settings(ExportContainer::mp4, VideoCodec::h264, ExportQuality::custom(8.0));
  // The video alone is 80,000,000 bits, or 10,050,000 bytes with the half percent, and the header
  // adds 4,096. Four seconds of AAC add 128,640 bytes and ten add 321,600. Each total is one below
  // the exact sum, because the product lands just under a whole number and is truncated.
  constexpr std::int64_t noAudio = 10054095, fourSeconds = 10182735, tenSecondsOfAudio = 10375695;
  auto with = [](Soundtrack s) {
    Project p = tenSeconds();
    p.soundtrack = s;
    return p;
  };
  // Long enough and looping, so muting is the only reason it could be left out.
  Soundtrack muted = soundtrack(20.0, true);
  muted.muted = true;
  // Looping, yet with nothing left after the trim there is nothing to repeat.
  Soundtrack trimmedToEnd = soundtrack(5.0, true);
  trimmedToEnd.trimInSeconds = 5.0;
  // Volume 0 isn't the same as muted: the track is still counted, at its full rate.
  Soundtrack silent = soundtrack(20.0, false);
  silent.volume = 0.0;
  // 9 s less the 5 s trimmed leaves 4 s, so it must match the untrimmed 4-second row to the byte.
  Soundtrack trimmed = soundtrack(9.0, false);
  trimmed.trimInSeconds = 5.0;
  auto withoutAudio = mp4;
  withoutAudio.includeAudio = false;
  // Keeps the custom quality and changes only the container.
  auto gif = mp4;
  gif.container = ExportContainer::gif;

  struct Case {
    std::string name;
    Project project;
    ExportSettings settings;
    bool includesAudio;
    std::int64_t bytes;
  };
  const std::vector<Case> cases = {
      {"no soundtrack", tenSeconds(), mp4, false, noAudio},
      {"muted", with(muted), mp4, false, noAudio},
      {"trimmed to its end", with(trimmedToEnd), mp4, false, noAudio},
      {"switched off", with(soundtrack(20.0, true)), withoutAudio, false, noAudio},
      {"at volume 0 still counts", with(silent), mp4, true, tenSecondsOfAudio},
      {"4 seconds under 10", with(soundtrack(4.0, false)), mp4, true, fourSeconds},
      {"4 seconds after the trim", with(trimmed), mp4, true, fourSeconds},
      {"4 seconds looping", with(soundtrack(4.0, true)), mp4, true, tenSecondsOfAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportEstimate e = ExportEstimator::estimate(c.project, c.settings, {});
    EXPECT_EQ(e.includesAudio, c.includesAudio);
    // The rate is that of the stream while it plays, so 4 seconds of sound under a 10-second movie
    // still report 256,000.
    EXPECT_EQ(e.audioBitsPerSecond, c.includesAudio ? 256000.0 : 0.0);
    EXPECT_EQ(e.estimatedBytes, c.bytes);
    // A GIF never carries the soundtrack.
    const ExportEstimate asGIF = ExportEstimator::estimate(c.project, gif, {});
    // Checked for each row, including those whose movie does carry the soundtrack.
    EXPECT_FALSE(asGIF.includesAudio);
    EXPECT_EQ(asGIF.audioBitsPerSecond, 0.0);
  }
}

// Calls the two rate functions directly, without a project or an estimate.
TEST(ExportEstimator, BitRates) {
  struct Case {
    VideoCodec codec;
    ExportQuality quality;
    PixelSize size;
    FrameRate rate;
    double bitsPerSecond;
  };
  const PixelSize hd{1920, 1080};
  const FrameRate fps30 = StandardRates::fps30;
  // The first three rows step through 0.05, 0.1 and 0.2 bits per pixel on the same 62,208,000
  // pixels a second. At 29.97 fps the high rate is 12,441,600 × 1000 / 1001. The custom HEVC row
  // takes a huge frame at 60 fps to show that neither changes a rate that was asked for.
  const Case cases[] = {
      {VideoCodec::h264, ExportQuality::low(), hd, fps30, 3110400.0},
      {VideoCodec::h264, ExportQuality::medium(), hd, fps30, 6220800.0},
      {VideoCodec::h264, ExportQuality::high(), hd, fps30, 12441600.0},
      {VideoCodec::h264, ExportQuality::high(), hd, StandardRates::fps29_97, 12429170.82917083},
      {VideoCodec::hevc, ExportQuality::medium(), hd, fps30, 3732480.0},
      {VideoCodec::hevc, ExportQuality::high(), hd, fps30, 7464960.0},
      {VideoCodec::h264, ExportQuality::custom(8.0), hd, fps30, 8000000.0},
      {VideoCodec::hevc, ExportQuality::custom(8.0), {8192, 8192}, StandardRates::fps60, 8000000.0},
      {VideoCodec::proRes422, ExportQuality::low(), hd, fps30, 147432960.0},
      {VideoCodec::proRes4444, ExportQuality::custom(8.0), hd, fps30,
       330324480.0},  // quality ignored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportEstimator::videoBitsPerSecond(c.codec, c.quality, c.size.width, c.size.height,
                                                  c.rate),
              c.bitsPerSecond)
        << title(c.codec) << " " << c.size.description();
  }
  // The audio rate depends on the codec alone: one rate beside H.264 and HEVC, another beside both
  // kinds of ProRes.
  EXPECT_EQ(ExportEstimator::audioBitsPerSecond(VideoCodec::h264), 256000.0);
  EXPECT_EQ(ExportEstimator::audioBitsPerSecond(VideoCodec::hevc), 256000.0);
  EXPECT_EQ(ExportEstimator::audioBitsPerSecond(VideoCodec::proRes422), 1536000.0);
  EXPECT_EQ(ExportEstimator::audioBitsPerSecond(VideoCodec::proRes4444), 1536000.0);
}

TEST(ExportEstimator, AbsurdLengthsSaturateInsteadOfOverflowing) {
  // A hand-made file, or a typed duration, longer than 64-bit counts can hold.
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  // `max` is odd, so two halves rounded down add up to `max` − 1 and the last 5 frames push the
  // total past the limit. The large frames then multiply a count that is already saturated.
  Project project =
      projectWith({{Uuid::random(), max / 2}, {Uuid::random(), max / 2}, {Uuid::random(), 5}},
                  {8192, 8192}, StandardRates::fps12);
  project.soundtrack = soundtrack(20.0, true);
  auto custom = settings(ExportContainer::mov, VideoCodec::proRes4444);
  ExportSettings gif = settings(ExportContainer::gif, VideoCodec::h264);
  // At 12 frames a second in the sequence, each GIF frame spans 12 of its frames.
  gif.gif.maxFrameRate = 1.0;

  for (const ExportSettings& s : {custom, gif}) {
    SCOPED_TRACE(rawValue(s.container));
    const ExportEstimate e = ExportEstimator::estimate(project, s, {});
    // The movie's header is added to a figure that is already at `max`; a plain sum would overflow
    // there.
    EXPECT_EQ(e.estimatedBytes, max);
    EXPECT_GT(e.frameCount, 0);
    // Seconds and rates are doubles and don't saturate, so they are checked for being finite
    // instead.
    EXPECT_TRUE(std::isfinite(e.durationSeconds));
    EXPECT_TRUE(std::isfinite(e.videoBitsPerSecond));
    EXPECT_GT(e.durationSeconds, 1e16);
  }
  EXPECT_EQ(ExportEstimator::estimate(project, custom, {}).frameCount, max);
  // A negative custom rate, which only code can make, still leaves a size to show.
  for (const double megabits : {-5.0, -1e300}) {
    // This local project hides the helper function of the same name inside the loop.
    const Project tenSeconds = projectWith({{Uuid::random(), 300}});
    // At −5 Mbit/s the streams come to −6,281,250 bytes. They are raised to 0 before the header is
    // added, so just the 4,096 remain. The second rate is far beyond what 64 bits hold, so the
    // conversion must cope with that too.
    const auto negative =
        settings(ExportContainer::mp4, VideoCodec::h264, ExportQuality::custom(megabits));
    EXPECT_EQ(ExportEstimator::estimate(tenSeconds, negative, {}).estimatedBytes, 4096) << megabits;
  }
  const ExportEstimate asGIF = ExportEstimator::estimate(project, gif, {});
  // The frames don't divide evenly: `max` leaves 7 over after the division by 12, and that
  // remainder needs one more GIF frame.
  EXPECT_EQ(asGIF.frameCount, max / 12 + 1);  // one GIF frame a second
  // The warning carries the full count, and it is the only one.
  EXPECT_EQ(asGIF.warnings, std::vector<ExportWarning>{W::largeGIF(max / 12 + 1)});
}

}  // namespace
}  // namespace quorvale
