/*
 * Pins down the three project templates from their names to the finished project. Each template is
 * read and written by its raw text, then sequenceSettings turns it and a requested canvas size
 * into a full SequenceSettings, and makeProject puts that same sequence into a project without
 * assets or clips. The tests follow that path, so the settings spelled out in one test are what
 * the later ones build on. Canvas sizes go through the side rule on the way, and the frame counts
 * depend on the template's own rate.
 */
#include "core/model/project_template.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/model/export_preset.hpp"

namespace quorvale {
namespace {

using T = ProjectTemplate;

TEST(ProjectTemplate, CasesTextsAndRawValues) {
  EXPECT_EQ(allCases<T>(), (std::array{T::timelapse, T::stopMotion, T::slideshow}));
  // Checked while compiling: the build stops here if the enum no longer meets the concept.
  static_assert(LenientRawEnum<T>);
  const struct {
    T value;
    const char* raw;
    const char* title;
    const char* summary;
  } rows[] = {
      {T::timelapse, "timelapse", "Timelapse", "One frame per photo at 24 fps, filling the frame."},
      {T::stopMotion, "stopMotion", "Stop Motion", "Two frames per photo (\"on twos\") at 24 fps."},
      {T::slideshow, "slideshow", "Slideshow",
       "Three seconds per photo with dissolves and gentle motion."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(rawValue(r.value), r.raw);
    // The raw text has to lead back to the same case both directly and through JSON, because it is
    // the form a template is stored in.
    EXPECT_EQ(caseNamed<T>(r.raw), r.value);
    EXPECT_EQ(title(r.value), r.title);
    EXPECT_EQ(summary(r.value), r.summary);
    EXPECT_EQ(toJson(r.value), Json(r.raw));
    EXPECT_EQ(fromJson<T>(Json(r.raw)), r.value);
  }
}

TEST(ProjectTemplate, ExactNamesOnlyWhenAskedLenientWhenRead) {
  // Near misses of real names: a capital letter, the title in lower case instead of the raw value,
  // a trailing space. caseNamed compares exactly and gives nothing, while reading from JSON turns
  // the same texts into timelapse instead of failing.
  for (const char* text : {"Timelapse", "stop motion", "", "slideshow "}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(caseNamed<T>(text), std::nullopt);
    EXPECT_EQ(fromJson<T>(Json(text)), T::timelapse);
  }
  // Something that is not text at all is no template.
  EXPECT_FALSE(fromJson<T>(Json(2)).has_value());
  EXPECT_FALSE(fromJson<T>(Json::object()).has_value());
}

TEST(ProjectTemplate, SequenceSettingsOfEachKind) {
  // All twelve members are set by hand, so these expectations do not move along when a default of
  // SequenceSettings changes.
  SequenceSettings timelapse;
  timelapse.width = 1920;
  timelapse.height = 1080;
  timelapse.frameRate = FrameRate(24, 1);
  timelapse.defaultClipFrames = 1;
  timelapse.defaultFit = FitMode::fill;
  timelapse.background = Background::color(RGBA(0, 0, 0, 1));
  // The transition is carried even though autoTransition is off; only slideshow, below, turns it
  // on.
  timelapse.defaultTransition = Transition{TransitionKind::crossDissolve, 15, Direction::left};
  timelapse.autoTransition = false;
  timelapse.autoMotion = MotionStyle::none;
  timelapse.autoMotionAmount = 0.4;
  timelapse.fadeInFrames = 0;
  timelapse.fadeOutFrames = 0;

  // Differs from timelapse in clip length and fit alone. Two frames per photo at 24 fps show
  // twelve photos a second.
  SequenceSettings stopMotion = timelapse;
  stopMotion.defaultClipFrames = 2;
  stopMotion.defaultFit = FitMode::fit;

  SequenceSettings slideshow = timelapse;
  slideshow.frameRate = FrameRate(30, 1);
  // 90 frames at 30 fps are the three seconds per photo, and the 15-frame dissolve taken over from
  // timelapse lasts half a second at this rate.
  slideshow.defaultClipFrames = 90;
  slideshow.defaultFit = FitMode::fit;
  slideshow.background = Background::blur(0.05, 0.35);
  slideshow.autoTransition = true;
  slideshow.autoMotion = MotionStyle::alternate;

  EXPECT_EQ(sequenceSettings(T::timelapse, 1920, 1080), timelapse);
  EXPECT_EQ(sequenceSettings(T::stopMotion, 1920, 1080), stopMotion);
  EXPECT_EQ(sequenceSettings(T::slideshow, 1920, 1080), slideshow);
}

TEST(ProjectTemplate, CanvasSizeFollowsTheSideRule) {
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  // Each side is treated by itself: odd sides go up to the next even number (1919 to 1920, 8191 to
  // 8192), anything below 16 becomes 16, and anything above 8192 becomes 8192. The last row has
  // the two ends of the 64-bit range, where rounding up must not overflow.
  const struct {
    std::int64_t width, height;
    PixelSize want;
  } cases[] = {
      {1919, 1080, {1920, 1080}}, {10, 10, {16, 16}},   {9000, 100, {8192, 100}},
      {17, 8191, {18, 8192}},     {0, -1080, {16, 16}}, {huge, lowest, {8192, 16}},
  };
  // Every size runs with every template, since the side rule must not depend on which template is
  // asked for.
  for (T t : allCases<T>()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << rawValue(t) << " " << c.width << " × " << c.height);
      EXPECT_EQ(sequenceSettings(t, c.width, c.height).size(), c.want);
    }
  }
}

// A slideshow keeps its seconds when its rate changes: three seconds per photo and a dissolve
// of half a second, rounded half up to whole frames at the new rate.
TEST(ProjectTemplate, SlideshowLengthsAtOtherRates) {
  const SequenceSettings s = sequenceSettings(T::slideshow, 1920, 1080);
  // Worked from 30 fps: 90 × 24 / 30 = 72 and 15 × 24 / 30 = 12. At 25 fps the dissolve comes to
  // 12.5 frames and rounds up to 13; it is the one value here that needs rounding.
  const struct {
    FrameRate rate;
    std::int64_t clipFrames, transitionFrames;
  } cases[] = {
      {StandardRates::fps24, 72, 12},
      {StandardRates::fps25, 75, 13},
      {StandardRates::fps60, 180, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.description());
    EXPECT_EQ(s.frameRate.convertFrames(s.defaultClipFrames, c.rate), c.clipFrames);
    EXPECT_EQ(s.frameRate.convertFrames(s.defaultTransition.durationFrames, c.rate),
              c.transitionFrames);
  }
}

TEST(ProjectTemplate, MakeProjectIsEmptyWithTheTemplatesSequence) {
  for (T t : allCases<T>()) {
    SCOPED_TRACE(rawValue(t));
    // Neither side is valid as given: 1081 is odd and becomes 1082, and 9999 is over the limit and
    // becomes 8192. This shows that makeProject applies the side rule too.
    const Project p = makeProject(t, 1081, 9999);
    EXPECT_EQ(p.schemaVersion, 1);
    EXPECT_EQ(p.sequence, sequenceSettings(t, 1081, 9999));
    EXPECT_EQ(p.sequence.size(), (PixelSize{1082, 8192}));
    EXPECT_TRUE(p.assets.empty());
    EXPECT_TRUE(p.clips.empty());
    EXPECT_TRUE(p.grants.empty());
    EXPECT_EQ(p.soundtrack, std::nullopt);
    EXPECT_EQ(p.overlay, OverlaySettings{});

    // The export settings a new project starts with, the same for all three templates. The GIF
    // options are filled in as well, although the container is mp4.
    ExportSettings highQuality;
    highQuality.container = ExportContainer::mp4;
    highQuality.codec = VideoCodec::h264;
    highQuality.quality = ExportQuality::high();
    highQuality.scale = 1.0;
    highQuality.includeAudio = true;
    highQuality.gif = GIFOptions{15.0, 0};
    EXPECT_EQ(p.exportSettings, highQuality);
    // The settings must also be recognised as a named preset, so changing one of the values above
    // without the preset breaks this line.
    EXPECT_EQ(matchingExportPreset(p.exportSettings), ExportPreset::highQualityH264);
  }
}

TEST(ProjectTemplate, RetimingRulePerPhotoTextAndDefaultRate) {
  // The text follows the retiming rule: templates that do not keep durations state their length in
  // frames, and slideshow, which does, states it in seconds. The rates equal those in the settings
  // checked above, so 3 s at 30 fps matches its 90 frames.
  const struct {
    T value;
    bool keepsDurations;
    const char* perPhoto;
    FrameRate rate;
  } rows[] = {
      {T::timelapse, false, "1 frame per photo", StandardRates::fps24},
      {T::stopMotion, false, "2 frames per photo", StandardRates::fps24},
      {T::slideshow, true, "3 s per photo", StandardRates::fps30},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(rawValue(r.value));
    EXPECT_EQ(keepsDurations(r.value), r.keepsDurations);
    EXPECT_EQ(perPhotoText(r.value), r.perPhoto);
    EXPECT_EQ(defaultFrameRate(r.value), r.rate);
  }
}

}  // namespace
}  // namespace quorvale
