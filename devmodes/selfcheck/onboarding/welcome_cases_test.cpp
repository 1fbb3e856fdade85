/*
 * Checks the expectations of the welcome cases against the real ProjectSetup, without a window or
 * an import. A helper builds the project an import should leave, which must pass; the tests then
 * spoil single values and look for the right refusal or text. Lists are compared as text, so a
 * failure prints what was found, and the order of the entries is checked too.
 */
#include "devmodes/selfcheck/onboarding/welcome_cases.hpp"

#include <gtest/gtest.h>

#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::devmodes {
namespace {

using selfcheck::listText;

// Four clips as an import after the setup gives them.
Project importedAfter(const WelcomeCase& c) {
  Project project;
  // The sequence comes from the real setup while the clips come from the case, so
  // newClipsFollowSetup also compares the two sources.
  project.sequence = ProjectSetup(c.projectTemplate, c.shape, c.rate).sequenceSettings();
  std::vector<Clip> clips(4);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    clips[i].durationFrames = c.frames;
    clips[i].transitionOut = c.transition;
    // Reads the list without wrapping, so a case with motion needs at least four entries.
    if (!c.motion.empty()) clips[i].motion = {c.motion[i], 0.4};
  }
  project.clips = CowList<Clip>(std::move(clips));
  return project;
}

TEST(WelcomeCases, EverySetupGivesExactlyWhatItsCasePromises) {
  const std::vector<std::string> labels{
      "Timelapse \u00b7 9:16 \u00b7 24 fps", "Stop Motion \u00b7 1:1 \u00b7 30 fps",
      "Slideshow \u00b7 4:5 \u00b7 30 fps", "Slideshow \u00b7 4K \u00b7 24 fps",
      "Timelapse \u00b7 16:9 \u00b7 60 fps"};
  // Stops the test here if the counts differ, since the loop indexes both lists with the same i.
  ASSERT_EQ(welcomeCases().size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const WelcomeCase& c = welcomeCases()[i];
    EXPECT_EQ(caseLabel(c), labels[i]);
    const ProjectSetup setup(c.projectTemplate, c.shape, c.rate);
    EXPECT_EQ(listText(sequenceMismatches(setup.sequenceSettings(), c)), "[]") << labels[i];
    EXPECT_TRUE(newClipsFollowSetup(importedAfter(c), c)) << labels[i];
  }
}

TEST(WelcomeCases, MismatchesAreListedInOrder) {
  // This case picks no rate, so the setup below is built without one and keeps the template's 30
  // fps.
  const WelcomeCase& slideshow = welcomeCases()[2];
  SequenceSettings broken =
      ProjectSetup(slideshow.projectTemplate, slideshow.shape).sequenceSettings();
  // From here each setting is spoiled in the order the mismatches are listed. Width and height
  // together give one entry.
  broken.width = 1920;
  broken.height = 1080;
  broken.frameRate = StandardRates::fps25;
  broken.defaultClipFrames = 75;
  broken.defaultFit = FitMode::fill;
  broken.background = Background::black();
  // Switching the transitions off doesn't hide the wrong length below: both entries are expected.
  broken.autoTransition = false;
  broken.defaultTransition.durationFrames = 12;
  broken.autoMotion = MotionStyle::random;
  // One of the two fades is enough for the entry.
  broken.fadeOutFrames = 3;
  EXPECT_EQ(listText(sequenceMismatches(broken, slideshow)),
            "[\"size 1920\u00d71080\", \"rate 25 fps\", \"still 75 f\", \"fit fill\", "
            "\"background color(RGBA(red: 0.0, green: 0.0, blue: 0.0, alpha: 1.0))\", "
            "\"autoTransition false\", "
            "\"transition Transition(kind: crossDissolve, durationFrames: 12, direction: left)\", "
            "\"motion random\", \"fades\"]");

  // The opposite direction: a case without transition or motion meets a sequence that has both
  // switched on. The default transition isn't listed, because the case expects none.
  const WelcomeCase& timelapse = welcomeCases()[0];
  SequenceSettings moving =
      ProjectSetup(timelapse.projectTemplate, timelapse.shape).sequenceSettings();
  moving.autoTransition = true;
  moving.autoMotion = MotionStyle::alternate;
  EXPECT_EQ(listText(sequenceMismatches(moving, timelapse)),
            "[\"autoTransition true\", \"motion alternate\"]");
}

TEST(WelcomeCases, NewClipsRuleAndItsDetail) {
  // The 24 fps slideshow, whose clips last 72 frames. The 90 used below is right for the 30 fps
  // one and wrong here.
  const WelcomeCase& slideshow = welcomeCases()[3];
  Project project = importedAfter(slideshow);
  EXPECT_TRUE(newClipsFollowSetup(project, slideshow));

  struct Broken {
    const char* what;
    std::function<void(std::vector<Clip>&)> change;
  };
  // Each change breaks one rule and leaves the others intact. The fit is set to the very value the
  // case expects, which shows that a clip may not have one of its own. The fifth clip copies a
  // good one, so the count alone is wrong.
  const std::vector<Broken> broken{
      {"the last clip without its dissolve", [](auto& c) { c[3].transitionOut.reset(); }},
      {"a clip of its own length", [](auto& c) { c[1].durationFrames = 90; }},
      {"a fit of its own", [](auto& c) { c[0].fit = FitMode::fit; }},
      {"motions out of order", [](auto& c) { std::swap(c[0].motion, c[1].motion); }},
      {"another amount", [](auto& c) { c[2].motion.amount = 0.5; }},
      {"a fifth clip", [](auto& c) { c.push_back(c[0]); }},
  };
  for (const Broken& b : broken) {
    // Starts from a new copy each time, so that one change can't cause the refusal meant for the
    // next.
    std::vector<Clip> clips = project.clips.toVector();
    b.change(clips);
    Project changed = project;
    changed.clips = CowList<Clip>(std::move(clips));
    EXPECT_FALSE(newClipsFollowSetup(changed, slideshow)) << b.what;
  }

  // Turns the last clip into a still of one frame without motion or transition, so the expected
  // text shows both forms of an entry.
  std::vector<Clip> clips = project.clips.toVector();
  clips[3].transitionOut.reset();
  clips[3].motion = Motion::none();
  clips[3].durationFrames = 1;
  project.clips = CowList<Clip>(std::move(clips));
  EXPECT_EQ(listText(clipEntries(project)),
            "[\"72f zoomIn crossDissolve 12\", \"72f zoomOut crossDissolve 12\", "
            "\"72f panRight crossDissolve 12\", \"1f none -\"]");
}

TEST(WelcomeCases, SetupTexts) {
  const ProjectSetup saved(ProjectTemplate::timelapse, CanvasShape::landscape,
                           StandardRates::fps60);
  EXPECT_EQ(setupText(saved),
            "ProjectSetup(template: timelapse, shape: landscape, frameRate: 60 fps)");
  EXPECT_EQ(setupText(std::nullopt), "nil");
  SequenceSettings thirty = saved.sequenceSettings();
  // Only the rate is changed, so the text shows equal sizes and 30 against 60 fps.
  thirty.frameRate = StandardRates::fps30;
  EXPECT_EQ(sequenceVersusSetup(thirty, saved), "1920\u00d71080 30 fps vs landscape 60 fps");
}

}  // namespace
}  // namespace quorvale::devmodes
