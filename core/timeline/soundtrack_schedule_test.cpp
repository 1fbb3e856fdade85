/*
 * These tests build schedules from small hand-made tracks and compare the segments, end, fades and
 * gain with values worked out by hand. The first three call the constructor directly with seconds;
 * the last goes through forProject, so frame counts and the muted flag take part too.
 */
#include "core/timeline/soundtrack_schedule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

// The fade-out is set to 0 explicitly so that a test sees only the fades it asks for.
Soundtrack track(double duration, double trim, bool loop) {
  Soundtrack s;
  s.path = "/m/song.m4a";
  s.durationSeconds = duration;
  s.trimInSeconds = trim;
  s.loop = loop;
  s.fadeOutSeconds = 0;
  return s;
}

TEST(SoundtrackSchedule, LaysOutTrimmedAndLoopedSegments) {
  const SoundtrackSchedule once(track(10, 2, false), 30, 0, 0);
  EXPECT_EQ(once.segments, (std::vector<AudioSegment>{{2, 0, 8}}));
  EXPECT_EQ(once.audioEnd, 8);

  // Trimming leaves 8 playable seconds, so loops start at 0, 8, 16 and 24 and the last is cut to
  // the remaining 6.
  const SoundtrackSchedule looped(track(10, 2, true), 30, 0, 0);
  EXPECT_EQ(looped.segments,
            (std::vector<AudioSegment>{{2, 0, 8}, {2, 8, 8}, {2, 16, 8}, {2, 24, 6}}));
  EXPECT_EQ(looped.audioEnd, 30);
  // A time on a seam belongs to the later segment, so 16 plays from the trim point again.
  EXPECT_EQ(looped.segment(16)->outputStart, 16);
  EXPECT_EQ(looped.sourceTime(16), 2);
  // The last loop starts at 24, so 29.5 is 5.5 s into it, and the 2 s trim makes that 7.5 in the
  // file.
  EXPECT_EQ(looped.sourceTime(29.5), 7.5);
  EXPECT_EQ(looped.segment(30), std::nullopt);
  EXPECT_EQ(looped.segment(std::nan("")), std::nullopt);
  EXPECT_EQ(looped.segment(-3)->outputStart, 0);

  // Only 0.0005 s remains after the trim, below the 0.001 s minimum, so looping never starts.
  const SoundtrackSchedule nearlyNothing(track(10, 9.9995, true), 30, 0, 0);
  EXPECT_TRUE(nearlyNothing.segments.empty());
  EXPECT_EQ(nearlyNothing.audioEnd, 0);
  for (double t : {0.0, 1.0, 29.0}) EXPECT_EQ(nearlyNothing.gain(t), 0);
}

TEST(SoundtrackSchedule, LoopingIsBoundedForHugeOrBrokenLengths) {
  // Filling this length would take about 1e11 loops; the cap ends the layout first.
  const SoundtrackSchedule many(track(0.01, 0, true), 1e9, 0, 0);
  EXPECT_EQ(many.segments.size(), SoundtrackSchedule::maximumSegments);
  EXPECT_TRUE(SoundtrackSchedule(track(10, 0, true), std::numeric_limits<double>::infinity(), 0, 0)
                  .segments.empty());
  EXPECT_TRUE(SoundtrackSchedule(track(10, 0, true), std::nan(""), 0, 0).segments.empty());
}

TEST(SoundtrackSchedule, FadesFollowThePictureOrTheirOwn) {
  Soundtrack s = track(60, 0, false);
  s.fadeOutSeconds = 1;
  EXPECT_EQ(SoundtrackSchedule(s, 30, 0, 2).fadeOut, 2);   // ends with the movie
  EXPECT_EQ(SoundtrackSchedule(s, 120, 0, 2).fadeOut, 1);  // stops before it

  Soundtrack shortTrack = track(4, 0, false);
  shortTrack.fadeInSeconds = 3;
  shortTrack.fadeOutSeconds = 3;
  // Six seconds of fades meet four of audio, so both are scaled by 4/6.
  const SoundtrackSchedule squeezed(shortTrack, 10, 0, 0);
  EXPECT_DOUBLE_EQ(squeezed.fadeIn, 2);
  EXPECT_DOUBLE_EQ(squeezed.fadeOut, 2);

  Soundtrack quiet = track(60, 0, false);
  quiet.volume = 0.8;
  const SoundtrackSchedule fading(quiet, 30, 2, 0);
  // Halfway through the 2 s fade-in the gain is half the volume of 0.8.
  EXPECT_DOUBLE_EQ(fading.gain(1), 0.4);
  EXPECT_DOUBLE_EQ(fading.gain(2), 0.8);
  EXPECT_EQ(fading.gain(30), 0);
  EXPECT_EQ(fading.gain(-1), 0);
}

TEST(SoundtrackSchedule, FromAProject) {
  Project project;
  EXPECT_EQ(SoundtrackSchedule::forProject(project), std::nullopt);
  project.soundtrack = track(100, 0, false);
  project.soundtrack->muted = true;
  EXPECT_EQ(SoundtrackSchedule::forProject(project), std::nullopt);
  project.soundtrack->muted = false;
  // At 25 fps the 50 fade frames are 2 s and the 250-frame clip is 10 s, which cuts the 100 s
  // track short.
  project.sequence.frameRate = FrameRate(25, 1);
  project.sequence.fadeInFrames = 50;
  Clip clip;
  clip.durationFrames = 250;
  project.clips = CowList<Clip>{clip};
  const auto schedule = SoundtrackSchedule::forProject(project);
  ASSERT_TRUE(schedule.has_value());
  EXPECT_EQ(schedule->audioEnd, 10);
  EXPECT_EQ(schedule->fadeIn, 2);
}

}  // namespace
}  // namespace quorvale
