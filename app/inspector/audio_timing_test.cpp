/*
 * Checks the soundtrack's timing and fit controls, first through the static text and limit
 * functions and then through a shown tab. The tab tests build a project with a given number of
 * clips and a soundtrack, act on the real fields and buttons, and compare the recorded step names
 * and the stored values. Refreshes can replace the start slider and the fit button, so tests look
 * these up again after a change.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

#include "app/inspector/audio_inspector.hpp"
#include "app/inspector/inspector_test_support.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/kit_buttons.hpp"

namespace quorvale::app {
namespace audio_timing_test {

using testing::ShownTab;
using testing::WorkspaceFixture;

// The trim is stored as given, even past the end, so a test can set up a state the slider would
// not allow. The path need not exist, as the timing controls work from the stored duration.
Soundtrack song(double seconds, double trim = 0) {
  Soundtrack soundtrack;
  soundtrack.path = "/nonexistent/song.m4a";
  soundtrack.durationSeconds = seconds;
  soundtrack.trimInSeconds = trim;
  return soundtrack;
}

struct AudioTab {
  AudioTab(int clips, Soundtrack soundtrack)
      : f(project(clips, soundtrack)), shown(*f.workspace, InspectorTab::audio) {}
  static Project project(int clips, const Soundtrack& soundtrack) {
    // With no clips a default project is used in place of a generated timeline, which gives the
    // empty-video cases.
    Project p = clips > 0 ? testing::timeline(clips) : Project{};
    p.soundtrack = soundtrack;
    return p;
  }
  AudioInspector* audio() const { return shown.content<AudioInspector>(InspectorTab::audio); }
  NumberField* field(const char* name) const {
    return shown.find<NumberField>(QStringLiteral("inspector.field.") + name);
  }
  // Relies on the soundtrack being present, which project() ensures and these tests never undo.
  const Soundtrack& soundtrack() const { return *f.document.project().soundtrack; }
  QString note(int which) const {
    // Only visible notes are counted, so the index follows what is on screen: 0 is the length note
    // in Timing and 1 the note under the fit button. An index past the end gives an empty string,
    // so the comparison fails instead of reading out of range.
    const auto notes = audio()->findChildren<InspectorNote*>();
    QStringList texts;
    for (InspectorNote* n : notes)
      if (n->isVisible()) texts << n->label()->text();
    return which < texts.size() ? texts[which] : QString();
  }
  // Declared before shown because members are built in this order and the tab needs the workspace;
  // on destruction the tab goes first.
  WorkspaceFixture f;
  ShownTab shown;
};

TEST(AudioTiming, TheLengthNoteComparesTheAudioWithTheVideo) {
  struct Case {
    double audio, video;
    bool loop;
    const char* note;
  };
  // One case for each branch. The 10.04 s video lies inside the 0.05 s tolerance, and the 20 s
  // case has loop on to show that longer audio is cut all the same.
  const Case cases[] = {
      {12.34, 0, false, "Audio 12.3 s after the start point."},
      {10.0, 10.04, false, "Audio 10.0 s matches the video."},
      {20.0, 10.0, true, "Audio 20.0 s, video 10.0 s: the audio is cut where the video ends."},
      {5.0, 10.0, true, "Audio 5.0 s repeats to fill the 10.0 s video."},
      {5.0, 10.0, false,
       "Audio 5.0 s ends before the 10.0 s video. Loop it, or fit the clips to it."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AudioInspector::lengthNote(c.audio, c.video, c.loop), c.note) << c.note;
  const FrameRate fps30(30, 1);
  EXPECT_EQ(AudioInspector::perClipText(370, 48, fps30), "7.7 frames");
  EXPECT_EQ(AudioInspector::perClipText(900, 10, fps30), "3.0 s");
  // Zero clips must give the dash and not a division by zero.
  EXPECT_EQ(AudioInspector::perClipText(900, 0, fps30), "—");
  // 0.05 minus 0.1 is negative, so the floor of 0.01 applies.
  EXPECT_EQ(AudioInspector::startLimit(song(0.05)), 0.01);
  Soundtrack looping = song(30, 3.5);
  looping.loop = true;
  EXPECT_EQ(AudioInspector::timingSummary(looping), "from 3.5 s · loops");
  EXPECT_EQ(AudioInspector::timingSummary(song(30)), "From the start");
}

TEST(AudioTiming, SlidersAndTheLoopToggleAreNamedStepsWithinTheirLimits) {
  struct Case {
    const char* what;
    std::function<void(AudioTab&)> act;
    std::vector<std::string> steps;
    std::function<bool(const Soundtrack&)> holds;
  };
  // Each case names the exact list of steps, so an edit that recorded an extra step, or none,
  // would fail. The values check the limits: 99 stops at 29.9 for a 30 s file, 25 at the fade
  // range of 10, and -3 at 0.
  const Case cases[] = {
      {"start",
       [](AudioTab& t) { testing::typeInto(t.field("Start at"), "2.5"); },
       {"Trim Soundtrack"},
       [](const Soundtrack& s) { return s.trimInSeconds == 2.5; }},
      {"start past the end",
       [](AudioTab& t) { testing::typeInto(t.field("Start at"), "99"); },
       {"Trim Soundtrack"},
       [](const Soundtrack& s) { return std::abs(s.trimInSeconds - 29.9) < 1e-9; }},
      {"fade in past the range",
       [](AudioTab& t) { testing::typeInto(t.field("Fade in"), "25"); },
       {"Change Audio Fade In"},
       [](const Soundtrack& s) { return s.fadeInSeconds == 10; }},
      {"negative fade out",
       [](AudioTab& t) { testing::typeInto(t.field("Fade out"), "-3"); },
       {"Change Audio Fade Out"},
       [](const Soundtrack& s) { return s.fadeOutSeconds == 0; }},
      {"loop on and off",
       [](AudioTab& t) {
         // The same toggle is clicked twice, since a refresh updates it in place. Turning the loop
         // on and off records two steps with different names.
         auto* loop = t.shown.find<IconToggle>("inspector.field.Loop Soundtrack");
         testing::click(loop);
         EXPECT_EQ(loop->state(), std::optional(true));
         testing::click(loop);
       },
       {"Loop Soundtrack", "Don't Loop Soundtrack"},
       [](const Soundtrack& s) { return !s.loop; }},
  };
  for (const Case& c : cases) {
    // A new tab for each case keeps its steps and values apart from those of the others.
    AudioTab tab(2, song(30));
    c.act(tab);
    EXPECT_EQ(tab.f.steps(), c.steps) << c.what;
    EXPECT_TRUE(c.holds(tab.soundtrack())) << c.what;
  }
}

TEST(AudioTiming, ANewFileMovesTheEndOfTheStartSlider) {
  AudioTab tab(2, song(30));
  tab.f.workspace->updateSoundtrack(QStringLiteral("Replace"),
                                    [](Soundtrack& s) { s.durationSeconds = 5; });
  // The change only schedules a refresh, so events must run before the start slider is rebuilt for
  // the 5 s file. The field is looked up afterwards, and 20 is then held to 4.9.
  testing::processPendingEvents();
  testing::typeInto(tab.field("Start at"), "20");
  EXPECT_NEAR(tab.soundtrack().trimInSeconds, 4.9, 1e-9);
}

TEST(AudioFit, TheButtonOffersTheFitUntilTheClipsMatch) {
  {
    // With no clips there is nothing to spread, so the button keeps its usual title but is neither
    // enabled nor prominent.
    AudioTab none(0, song(30));
    InspectorButton* button = none.audio()->fitButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Fit Clips to Audio");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isProminent());
    EXPECT_TRUE(none.audio()->findChildren<InspectorNote*>().size() > 0);
  }
  {
    // Starting at 40 s in a 30 s file leaves no playable frames, which disables the button even
    // though there are clips.
    AudioTab pastEnd(2, song(30, 40));
    InspectorButton* button = pastEnd.audio()->fitButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
  }
  AudioTab tab(2, song(30));
  InspectorButton* button = tab.audio()->fitButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(button->isProminent());
  testing::click(button);
  EXPECT_EQ(tab.f.steps(), std::vector<std::string>{"Fit Clips to Audio"});
  // Title and prominence both change after the fit, so the tab has made a new button and the
  // earlier pointer can't be used.
  button = tab.audio()->fitButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Clips Match the Audio");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(button->isProminent());
}

TEST(AudioFit, TheNotesSpreadThePlayableLengthOverTheClips) {
  AudioTab none(0, song(30));
  EXPECT_EQ(none.note(1), "Add clips to the timeline first.");
  // Without clips the video length is zero, so the note gives the audio length alone.
  EXPECT_EQ(none.note(0), "Audio 30.0 s after the start point.");
  AudioTab one(1, song(30));
  // Only the fixed wording is compared, which leaves the frame count and the length per clip free
  // to follow the timeline's frame rate. One clip must use the singular.
  EXPECT_TRUE(one.note(1).startsWith("Spreads 30.0 s (")) << one.note(1).toStdString();
  EXPECT_TRUE(one.note(1).contains(" evenly over 1 clip — about ")) << one.note(1).toStdString();
}

}  // namespace audio_timing_test
}  // namespace quorvale::app
