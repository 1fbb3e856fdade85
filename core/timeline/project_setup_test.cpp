/*
 * Checks the setup from its answers to the projects, settings, summary and JSON made from them.
 * Expected settings are partly written out field by field and partly derived from the template
 * functions, so both the figures and the way they are combined are covered. Clip lengths are the
 * main concern: a slideshow has to keep its seconds when the rate changes, the other kinds their
 * frame counts. The later tests feed in damaged JSON, stray enumeration values and lengths at the
 * integer limit.
 */
#include "core/timeline/project_setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale {
namespace {

using T = ProjectTemplate;
using S = CanvasShape;
using testing_support::timeline;

std::vector<std::int64_t> lengths(const Project& project) {
  std::vector<std::int64_t> out;
  for (const Clip& clip : project.clips) out.push_back(clip.durationFrames);
  return out;
}

// A slideshow starts at 30 fps and the other two kinds at 24. A rate that is given wins over the
// template's, as the slideshow at 60 shows.
TEST(ProjectSetup, WithoutARateTakesTheTemplatesOwn) {
  const struct {
    T kind;
    S shape;
    FrameRate want;
  } cases[] = {
      {T::stopMotion, S::square, StandardRates::fps24},
      {T::slideshow, S::vertical, StandardRates::fps30},
      {T::timelapse, S::uhd4K, StandardRates::fps24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.kind));
    const ProjectSetup setup(c.kind, c.shape);
    EXPECT_EQ(setup.projectTemplate, c.kind);
    EXPECT_EQ(setup.shape, c.shape);
    EXPECT_EQ(setup.frameRate, c.want);
  }
  EXPECT_EQ(ProjectSetup(T::slideshow, S::square, StandardRates::fps60).frameRate,
            StandardRates::fps60);
  // The default constructor uses the member initialisers and not the template lookup, so the two
  // can drift apart if only one of them is edited.
  EXPECT_EQ(ProjectSetup(), ProjectSetup(T::timelapse, S::landscape));
}

TEST(ProjectSetup, FrameRateChoicesInOrder) {
  const auto choices = ProjectSetup::frameRateChoices();
  // A span has no equality operator, so the choices are copied into a vector to compare them in
  // order.
  EXPECT_EQ(std::vector(choices.begin(), choices.end()),
            (std::vector{StandardRates::fps24, StandardRates::fps25, StandardRates::fps30,
                         StandardRates::fps60}));
}

// Written out in full so that a change to a template's figures shows up here. The timelapse goes
// from 24 to 60 fps, yet one frame per photo and the 15-frame dissolve stay as they are.
TEST(ProjectSetup, SequenceSettingsOfATimelapseKeepFrameCounts) {
  SequenceSettings want;
  want.width = 1080;
  want.height = 1920;
  want.frameRate = StandardRates::fps60;
  want.defaultClipFrames = 1;
  want.defaultFit = FitMode::fill;
  want.background = Background::color(RGBA(0, 0, 0, 1));
  want.defaultTransition = Transition{TransitionKind::crossDissolve, 15, Direction::left};
  want.autoTransition = false;
  want.autoMotion = MotionStyle::none;
  want.autoMotionAmount = 0.4;
  want.fadeInFrames = 0;
  want.fadeOutFrames = 0;
  EXPECT_EQ(ProjectSetup(T::timelapse, S::vertical, StandardRates::fps60).sequenceSettings(), want);

  // Stop motion keeps its two frames per photo and the template's 15-frame dissolve.
  SequenceSettings stopMotion = sequenceSettings(T::stopMotion, 1080, 1350);
  // The rate is the one field that differs from the template's own settings, since retiming by
  // frame counts leaves the lengths alone.
  stopMotion.frameRate = StandardRates::fps25;
  EXPECT_EQ(ProjectSetup(T::stopMotion, S::portrait, StandardRates::fps25).sequenceSettings(),
            stopMotion);
}

// The template's figures are 90 and 15 frames at 30 fps, or 3 s and half a second. At 25 fps these
// are 75 and 12.5 frames, and the half rounds up to 13.
TEST(ProjectSetup, SlideshowAt25FpsGives75FrameClipsAnd13FrameDissolves) {
  SequenceSettings want;
  want.width = 1920;
  want.height = 1080;
  want.frameRate = StandardRates::fps25;
  want.defaultClipFrames = 75;
  want.defaultFit = FitMode::fit;
  want.background = Background::blur(0.05, 0.35);
  want.defaultTransition = Transition{TransitionKind::crossDissolve, 13, Direction::left};
  want.autoTransition = true;
  want.autoMotion = MotionStyle::alternate;
  want.autoMotionAmount = 0.4;
  want.fadeInFrames = 0;
  want.fadeOutFrames = 0;
  EXPECT_EQ(ProjectSetup(T::slideshow, S::landscape, StandardRates::fps25).sequenceSettings(),
            want);
}

// Lengths are rounded to whole frames: at 29.97 fps, 3 s is 89.91 frames and gives 90, and half a
// second is 14.985 and gives 15. At 1 fps the dissolve would be half a frame and comes out as 1.
TEST(ProjectSetup, SlideshowKeepsItsSecondsAtEveryRate) {
  const struct {
    FrameRate rate;
    std::int64_t clipFrames, transitionFrames;
  } cases[] = {
      {StandardRates::fps24, 72, 12},    {StandardRates::fps25, 75, 13},
      {StandardRates::fps30, 90, 15},    {StandardRates::fps60, 180, 30},
      {StandardRates::fps29_97, 90, 15}, {FrameRate(1, 1), 3, 1},
      {FrameRate(120, 1), 360, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.description());
    const SequenceSettings s = ProjectSetup(T::slideshow, S::square, c.rate).sequenceSettings();
    EXPECT_EQ(s.frameRate, c.rate);
    EXPECT_EQ(s.size(), (PixelSize{1080, 1080}));
    EXPECT_EQ(s.defaultClipFrames, c.clipFrames);
    EXPECT_EQ(s.defaultTransition.durationFrames, c.transitionFrames);
  }
}

// Runs at 25 fps, which is no template's own rate, so each project has to go through the retime.
// Comparing whole projects shows that nothing but the sequence departs from the template's
// project.
TEST(ProjectSetup, MakeProjectIsTheTemplatesEmptyProjectWithTheSetupsSequence) {
  for (const T kind : allCases<T>()) {
    for (const S shape : allCases<S>()) {
      const ProjectSetup setup(kind, shape, StandardRates::fps25);
      SCOPED_TRACE(setup.summary() + " " + std::string(rawValue(shape)));
      const Project made = setup.makeProject();
      Project want = makeProject(kind, size(shape).width, size(shape).height);
      want.sequence = setup.sequenceSettings();
      EXPECT_EQ(made, want);
      EXPECT_EQ(made.sequence.size(), size(shape));
      EXPECT_TRUE(made.clips.empty());
      EXPECT_TRUE(made.assets.empty());
    }
  }
}

// A slideshow clip of 90 frames at 30 fps lasts 3 s and becomes 180 frames at 60 fps. In the
// rounding case the exact ends are 3.75, 7.5 and 11.25 frames. Rounding each length by itself
// would give 4, 4, 4 and make the timeline a frame longer than its 11.25 frames round to.
TEST(ProjectSetup, ApplyRetimesClipsByTheTemplatesRule) {
  const struct {
    const char* name;
    ProjectSetup setup;
    FrameRate from;
    std::int64_t frames;
    std::vector<std::int64_t> want;
  } cases[] = {
      {"stop motion keeps frame counts",
       {T::stopMotion, S::landscape, StandardRates::fps25},
       StandardRates::fps24,
       2,
       {2, 2, 2}},
      {"slideshow keeps seconds",
       {T::slideshow, S::landscape, StandardRates::fps60},
       StandardRates::fps30,
       90,
       {180, 180, 180}},
      // Converted by cumulative ends: 3, 6, 9 frames at 24 fps end at 4, 8, 11 at 30 fps.
      {"slideshow rounds along the timeline",
       {T::slideshow, S::square, StandardRates::fps30},
       StandardRates::fps24,
       3,
       {4, 4, 3}},
      {"timelapse at the same rate",
       {T::timelapse, S::vertical, StandardRates::fps24},
       StandardRates::fps24,
       1,
       {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project project = timeline(3, c.frames);
    // The old rate has to be in place before `apply`, because the conversion reads its seconds
    // from it.
    project.sequence.frameRate = c.from;
    c.setup.apply(project);
    EXPECT_EQ(lengths(project), c.want);
    EXPECT_EQ(project.sequence.frameRate, c.setup.frameRate);
  }
}

// The old values set here differ from what the timelapse setup gives, so a setting that `apply`
// failed to replace would show in the comparison.
TEST(ProjectSetup, ApplyTakesEverySequenceSettingButTheFades) {
  Project project = timeline(2, 12);
  SequenceSettings& old = project.sequence;
  old.frameRate = StandardRates::fps24;
  old.width = 640;
  old.height = 480;
  old.defaultClipFrames = 7;
  old.defaultFit = FitMode::stretch;
  old.autoTransition = true;
  old.autoMotion = MotionStyle::random;
  old.autoMotionAmount = 1.0;
  old.fadeInFrames = 12;
  old.fadeOutFrames = 24;
  // Taken after the old values are set through the reference, so the second half can start again
  // from the same state.
  const Project before = project;

  // Frame counts kept: the fades stay 12 and 24 frames at the new rate.
  const ProjectSetup timelapse(T::timelapse, S::portrait, StandardRates::fps30);
  timelapse.apply(project);
  SequenceSettings want = timelapse.sequenceSettings();
  want.fadeInFrames = 12;
  want.fadeOutFrames = 24;
  EXPECT_EQ(project.sequence, want);
  EXPECT_EQ(project.assets, before.assets);
  // Both kinds of check matter: with frame counts kept, the 12-frame clips have to come through a
  // rate change from 24 to 30 fps untouched.
  EXPECT_EQ(project.clips, before.clips);

  // Seconds kept: half a second and one second of fade at 30 fps.
  project = before;
  const ProjectSetup slideshow(T::slideshow, S::uhd4K, StandardRates::fps30);
  slideshow.apply(project);
  want = slideshow.sequenceSettings();
  // At the old 24 fps the fades of 12 and 24 frames last 0.5 s and 1 s, which is 15 and 30 frames
  // at 30 fps. The 12-frame clips become 15 frames in the same way.
  want.fadeInFrames = 15;
  want.fadeOutFrames = 30;
  EXPECT_EQ(project.sequence, want);
  EXPECT_EQ(lengths(project), (std::vector<std::int64_t>{15, 15}));
}

// The first phrase depends on the template alone: a slideshow says 3 s at 60 fps and at 23.976 fps
// alike. The shape does not appear in the line, and fractional rates are shown as decimals, so
// 25/2 reads 12.5.
TEST(ProjectSetup, SummaryLines) {
  const struct {
    ProjectSetup setup;
    const char* want;
  } cases[] = {
      {{T::timelapse, S::landscape, StandardRates::fps24}, "1 frame per photo · 24 fps · Fill"},
      {{T::slideshow, S::square, StandardRates::fps60}, "3 s per photo · 60 fps · Fit"},
      {{T::stopMotion, S::vertical, StandardRates::fps25}, "2 frames per photo · 25 fps · Fit"},
      {{T::timelapse, S::portrait, StandardRates::fps29_97},
       "1 frame per photo · 29.97 fps · Fill"},
      {{T::slideshow, S::uhd4K, StandardRates::fps23_976}, "3 s per photo · 23.976 fps · Fit"},
      {{T::stopMotion, S::landscape, FrameRate(25, 2)}, "2 frames per photo · 12.5 fps · Fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.setup.summary(), c.want);
  }
}

TEST(ProjectSetup, JsonFormAndRoundTrip) {
  const ProjectSetup setup(T::stopMotion, S::square, StandardRates::fps25);
  // The literal text fixes the stored form. A round trip alone would still pass if a key were
  // renamed in both directions at once, while setups saved earlier could no longer be read. The
  // rate is kept as a fraction, not as a decimal.
  const Json stored = Json::parse(
      R"({"template": "stopMotion", "shape": "square",
          "frameRate": {"numerator": 25, "denominator": 1}})");
  EXPECT_EQ(toJson(setup), stored);
  EXPECT_EQ(fromJson<ProjectSetup>(stored), setup);

  for (const T kind : allCases<T>()) {
    for (const S shape : allCases<S>()) {
      // 29.97 stands for a rate that is not a whole number and has to survive exactly, as the
      // comparison allows no tolerance.
      for (const FrameRate& rate : {StandardRates::fps29_97, StandardRates::fps60}) {
        const ProjectSetup s(kind, shape, rate);
        EXPECT_EQ(fromJson<ProjectSetup>(toJson(s)), s) << toJson(s).dump();
      }
    }
  }
}

TEST(ProjectSetup, DecodingNeedsAllThreeKeysAndReadsTheirValuesLeniently) {
  const Json good = Json::parse(
      R"({"template": "slideshow", "shape": "portrait",
          "frameRate": {"numerator": 60, "denominator": 1}})");
  // Both helpers change a copy of the good JSON, so each case below has one thing wrong and the
  // rest valid.
  const auto with = [&](const char* key, Json value) {
    Json json = good;
    json[key] = std::move(value);
    return json;
  };
  const auto without = [&](const char* key) {
    Json json = good;
    json.erase(key);
    return json;
  };

  // These fail the whole value instead of falling back. A null shape counts as wrong too, although
  // its key is present.
  const struct {
    const char* name;
    Json json;
  } unreadable[] = {
      {"no template", without("template")},
      {"no shape", without("shape")},
      {"no frame rate", without("frameRate")},
      {"null shape", with("shape", nullptr)},
      {"template not text", with("template", 2)},
      {"shape not text", with("shape", Json::object())},
      {"frame rate not an object", with("frameRate", 25)},
      {"not an object", Json::array({"slideshow", "portrait"})},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(fromJson<ProjectSetup>(c.json).has_value());
  }

  // A fallback stays within its own key: an unknown template becomes a timelapse but keeps the 60
  // fps given. Case names are matched with their capitals, so "Portrait" is unknown and reads as
  // landscape. A rate without usable parts reads as 30 fps, and 1000 is limited to 120.
  const struct {
    const char* name;
    Json json;
    ProjectSetup want;
  } lenient[] = {
      {"unknown template",
       with("template", "hyperlapse"),
       {T::timelapse, S::portrait, StandardRates::fps60}},
      {"unknown shape",
       with("shape", "Portrait"),
       {T::slideshow, S::landscape, StandardRates::fps60}},
      {"rate with unreadable parts",
       with("frameRate", Json::parse(R"({"numerator": "x"})")),
       {T::slideshow, S::portrait, StandardRates::fps30}},
      {"rate out of range",
       with("frameRate", Json::parse(R"({"numerator": 1000, "denominator": 1})")),
       {T::slideshow, S::portrait, FrameRate(120, 1)}},
      {"extra keys", with("version", 3), {T::slideshow, S::portrait, StandardRates::fps60}},
  };
  for (const auto& c : lenient) {
    SCOPED_TRACE(c.name);
    // An expected value equals a plain one only if it holds a value, so a decoding failure fails
    // this check as well.
    EXPECT_EQ(fromJson<ProjectSetup>(c.json), c.want);
  }
}

// Values a caller got wrong: enumeration casts that name no case, rates made from NaN or
// enormous numbers, a project whose lengths are at the integer limit. None may crash,
// overflow, leave a text empty or write a case name that reads back as something else.
TEST(ProjectSetup, CallerErrorsAreClamped) {
  const ProjectSetup stray(static_cast<T>(9), static_cast<S>(-3), std::nullopt);
  // The equality compares the fields as stored, so it holds only if the constructor replaced the
  // stray values. The missing rate has to come from the fallback, timelapse, giving 24 fps.
  EXPECT_EQ(stray, ProjectSetup(T::timelapse, S::landscape));

  // Assigning the fields goes round the constructor, so the stray values stay stored and have to
  // be handled on use. The rate was settled when this was still a slideshow, which is why the
  // timelapse summary reads 30 fps.
  ProjectSetup assigned(T::slideshow, S::square);
  assigned.projectTemplate = static_cast<T>(77);
  assigned.shape = static_cast<S>(77);
  EXPECT_EQ(assigned.summary(), "1 frame per photo · 30 fps · Fill");
  EXPECT_EQ(assigned.sequenceSettings(),
            ProjectSetup(T::timelapse, S::landscape, StandardRates::fps30).sequenceSettings());
  EXPECT_EQ(toJson(assigned)["template"], "timelapse");
  EXPECT_EQ(toJson(assigned)["shape"], "landscape");

  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  // The last rate is very close to 1 fps but has both terms near the integer limit, so products
  // with them overflow 64 bits easily.
  for (const FrameRate& rate : {FrameRate::fromFPS(std::nan("")), FrameRate::fromFPS(1e300),
                                FrameRate(huge, 1), FrameRate(huge, huge - 1)}) {
    SCOPED_TRACE(rate.description());
    const ProjectSetup setup(T::slideshow, S::landscape, rate);
    const SequenceSettings s = setup.sequenceSettings();
    EXPECT_GE(s.defaultClipFrames, 1);
    EXPECT_GE(s.defaultTransition.durationFrames, 1);
    EXPECT_FALSE(setup.summary().empty());
    // Holds only if the rate is stored in a form that reading back does not alter.
    EXPECT_EQ(fromJson<ProjectSetup>(toJson(setup)), setup);

    // Three clips of the greatest length add up to more than 64 bits can hold, and slideshow
    // retiming works from cumulative ends.
    Project project = timeline(3, huge);
    project.sequence.fadeInFrames = huge;
    project.sequence.fadeOutFrames = huge;
    setup.apply(project);
    // Just the lower bounds are checked: a sum that wrapped round to a negative number would break
    // them, while the exact saturated lengths are left open.
    for (const Clip& clip : project.clips) EXPECT_GE(clip.durationFrames, 1);
    EXPECT_GE(project.sequence.fadeInFrames, 0);
    EXPECT_GE(project.sequence.fadeOutFrames, 0);
  }
}

// The set keeps one entry per distinct setup, so 3 templates, 5 shapes and 4 rates have to give
// 60. The lookup uses 120/2, which has to equal and hash like 60 fps to be found.
TEST(ProjectSetup, EqualSetupsHashAlike) {
  std::unordered_set<ProjectSetup> seen;
  for (const T kind : allCases<T>())
    for (const S shape : allCases<S>())
      for (const FrameRate& rate : ProjectSetup::frameRateChoices())
        seen.insert(ProjectSetup(kind, shape, rate));
  EXPECT_EQ(seen.size(), 3u * 5u * 4u);
  EXPECT_TRUE(seen.contains(ProjectSetup(T::slideshow, S::uhd4K, FrameRate(120, 2))));
  // Differs in the shape alone, so the shape has to take part in the comparison.
  EXPECT_NE(ProjectSetup(T::slideshow, S::uhd4K), ProjectSetup(T::slideshow, S::square));
}

}  // namespace
}  // namespace quorvale
