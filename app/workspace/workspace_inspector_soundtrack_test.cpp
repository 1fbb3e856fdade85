/*
 * Loads real audio files into a workspace and compares the resulting project and undo step names
 * with what each soundtrack command should leave. Files are read asynchronously, so a test starts
 * a load and pumps events until its completion callback has run. Each scenario gets its own
 * WorkspaceFixture, which holds the document, the undo history and the workspace, while the Media
 * files can serve several fixtures. Later checks read the project directly and take the step list
 * as the record of what was stored and in which order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/base/canonical_path.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace {

using testing::clipID;
using testing::processEventsUntil;
using testing::timeline;
using testing::WorkspaceFixture;

// Audio made for the tests: a tone of two seconds and one of three, a silent movie and text
// that only claims to be audio.
struct Media {
  Media() {
    // The length comes from samples over rate: 16000 / 8000 is 2 seconds here, and 24000 / 8000 is
    // 3 seconds for the longer tone. The tests below count on both lengths.
    fixtures::writeWav(tone, 8000, 1, fixtures::sine(8000, 1, 16000, 440, 0.5));
    fixtures::writeWav(longer, 8000, 1, fixtures::sine(8000, 1, 24000, 660, 0.5));
    // The option -an leaves the movie without an audio track. Whether ffmpeg succeeded is only
    // recorded here, so tests that don't use the movie can run without it.
    silentMovieMade = fixtures::runFfmpeg("-f lavfi -i color=c=black:s=64x64:d=1 -an -c:v mpeg4 " +
                                          fixtures::quoted(silentMovie));
    fixtures::writeFile(notAudio, "plain words");
  }
  // Must stay the first member: the paths below are initialised from it in declaration order, and
  // the constructor body then writes to them.
  fixtures::TemporaryFolder folder;
  std::filesystem::path tone = folder / "tone.wav";
  std::filesystem::path longer = folder / "longer.wav";
  std::filesystem::path silentMovie = folder / "x.mp4";
  std::filesystem::path notAudio = folder / "notes.mp3";
  bool silentMovieMade = false;
};

// Loads the file and waits until the workspace has applied or reported it.
void load(Workspace& w, const std::filesystem::path& file) {
  bool finished = false;
  w.loadSoundtrack(file, [&] { finished = true; });
  // A failed assertion in a helper returns from the helper only, so the calling test goes on to
  // its own checks.
  ASSERT_TRUE(processEventsUntil([&] { return finished; }));
}

// Compares in canonical form, because that is how the project stores paths; the plain temporary
// path could differ from it, for example through a symbolic link.
bool grants(const Project& project, const std::filesystem::path& file) {
  const std::string path = canonicalPath(file.string());
  return std::ranges::any_of(project.grants,
                             [&](const AccessGrant& grant) { return grant.path == path; });
}

TEST(WorkspaceInspectorSoundtrack, ChoosingAFileSetsItWithItsLengthTheDefaultsAndAGrant) {
  Media media;
  WorkspaceFixture f(timeline(2));
  load(*f.workspace, media.tone);
  const Project& project = f.document.project();
  ASSERT_TRUE(project.soundtrack.has_value());
  Soundtrack expected;
  expected.path = canonicalPath(media.tone.string());
  // The measured length is copied into the expectation so that the equality below tests the path
  // and every default exactly, while the length itself is checked with a tolerance.
  expected.durationSeconds = project.soundtrack->durationSeconds;
  EXPECT_NEAR(project.soundtrack->durationSeconds, 2.0, 0.01);
  EXPECT_EQ(*project.soundtrack, expected);
  EXPECT_TRUE(grants(project, media.tone));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Soundtrack"});
}

TEST(WorkspaceInspectorSoundtrack, ReplacingKeepsLevelFadesLoopAndMuteButStartsAtTheTop) {
  Media media;
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  load(w, media.tone);
  // Each value is set apart from what a new soundtrack would have, so a replacement that started
  // from defaults would show. The trim of 1.0 is the one value that must not survive.
  w.updateSoundtrack(QStringLiteral("Setup"), [](Soundtrack& s) {
    s.volume = 0.4;
    s.fadeInSeconds = 0.5;
    s.fadeOutSeconds = 2.0;
    s.loop = true;
    s.muted = true;
    s.trimInSeconds = 1.0;
  });
  load(w, media.longer);
  const Soundtrack& now = *f.document.project().soundtrack;
  EXPECT_EQ(now.path, canonicalPath(media.longer.string()));
  EXPECT_NEAR(now.durationSeconds, 3.0, 0.01);
  EXPECT_DOUBLE_EQ(now.volume, 0.4);
  EXPECT_DOUBLE_EQ(now.fadeInSeconds, 0.5);
  EXPECT_DOUBLE_EQ(now.fadeOutSeconds, 2.0);
  EXPECT_TRUE(now.loop);
  EXPECT_TRUE(now.muted);
  EXPECT_DOUBLE_EQ(now.trimInSeconds, 0.0);
  // Replacing adds a grant for the new file and leaves the grant of the old one in the project.
  EXPECT_TRUE(grants(f.document.project(), media.tone));
  EXPECT_TRUE(grants(f.document.project(), media.longer));
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Set Soundtrack", "Setup", "Replace Soundtrack"}));
}

TEST(WorkspaceInspectorSoundtrack, FilesWithoutPlayableAudioWarnAndChangeNothing) {
  Media media;
  // Without the movie its case would test a missing file instead of a file that opens but has no
  // sound.
  ASSERT_TRUE(media.silentMovieMade);
  struct Case {
    std::filesystem::path file;
    std::optional<std::string> text;  // none: any message, with the advice after it
  };
  const std::vector<Case> cases{
      {media.silentMovie,
       "“x.mp4” has no audio Quorvale can play. Choose an audio file such as M4A, MP3, WAV or "
       "AIFF."},
      {media.notAudio, std::nullopt},
      {media.folder / "gone.wav", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    WorkspaceFixture f(timeline(2));
    // A full copy, since the reference from the document would follow changes and the comparison
    // below could not fail.
    const Project before = f.document.project();
    load(*f.workspace, c.file);
    const auto& shown = f.workspace->editor().statusMessage();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->kind, StatusMessage::Kind::warning);
    if (c.text) {
      EXPECT_EQ(shown->text, *c.text);
    }
    EXPECT_TRUE(shown->text.ends_with(WorkspaceInspectorEdits::soundtrackAdvice));
    // Together with the ending checked above, a greater size proves that some reason stands before
    // the advice, even where the exact wording is left open.
    EXPECT_GT(shown->text.size(), WorkspaceInspectorEdits::soundtrackAdvice.size());
    EXPECT_EQ(f.document.project(), before);
    EXPECT_TRUE(f.steps().empty());
  }
}

TEST(WorkspaceInspectorSoundtrack, TwoLoadsInFlightLandInTheOrderChosen) {
  Media media;
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  int finished = 0;
  // The longer file is asked for first, so the tone must win as the later choice. The step names
  // confirm the order: the first load finds no soundtrack and is a "Set", the second finds one and
  // is a "Replace".
  w.loadSoundtrack(media.longer, [&] { ++finished; });
  w.loadSoundtrack(media.tone, [&] { ++finished; });
  ASSERT_TRUE(processEventsUntil([&] { return finished == 2; }));
  EXPECT_EQ(f.document.project().soundtrack->path, canonicalPath(media.tone.string()));
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Set Soundtrack", "Replace Soundtrack"}));
}

// A load that lands during a gesture waits for it and becomes a step of its own; a
// cancelled trim must not take the new soundtrack and its grant away with it.
TEST(WorkspaceInspectorSoundtrack, ALoadLandingDuringAGestureIsItsOwnStepAfterIt) {
  Media media;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "trim cancelled" : "slider released");
    WorkspaceFixture f(timeline(2, 30));
    Workspace& w = *f.workspace;
    if (cancel) {
      w.beginTrim();
      // The clip goes from 30 to 45 frames within the open trim; cancelling must bring back the 30
      // checked at the end.
      w.trimClip(clipID(0), 45);
    } else {
      w.beginTransaction(QStringLiteral("Change Volume"));
    }
    bool finished = false;
    w.loadSoundtrack(media.tone, [&] { finished = true; });
    // A deferred count of 1 means that the result has arrived and is being held. Ending the
    // gesture earlier would test an ordinary load instead.
    ASSERT_TRUE(processEventsUntil([&] { return w.deferredCount() == 1; }));
    EXPECT_FALSE(f.document.project().soundtrack.has_value());
    if (cancel) {
      w.cancelTrim();
    } else {
      // With nothing to change, the transaction stays empty and adds no step, so "Set Soundtrack"
      // is the only one expected in both rounds.
      w.setSoundtrackVolume(QStringLiteral("Change Volume"), 0.5);  // no soundtrack yet
      w.endTransaction();
    }
    // No events are processed since the gesture ended, so the held change and its completion must
    // have run inside cancelTrim or endTransaction.
    EXPECT_TRUE(finished);
    ASSERT_TRUE(f.document.project().soundtrack.has_value());
    EXPECT_TRUE(grants(f.document.project(), media.tone));
    EXPECT_EQ(f.document.project().clips[0].durationFrames, 30);
    EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Soundtrack"});
  }
}

TEST(WorkspaceInspectorSoundtrack, AResultForAClosedWindowIsDropped) {
  Media media;
  WorkspaceFixture f(timeline(2));
  bool finished = false;
  f.workspace->loadSoundtrack(media.tone, [&] { finished = true; });
  f.workspace->close();
  // There is no signal to wait for when a result is dropped, so the test gives the load a fixed
  // time in which it could have arrived.
  qt_test::processEventsFor(std::chrono::milliseconds(400));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(f.document.project().soundtrack.has_value());
}

TEST(WorkspaceInspectorSoundtrack, SettingsRemovalAndFittingAreNamedStepsOrNone) {
  Media media;
  struct Case {
    const char* what;
    std::function<void(Workspace&)> command;
    // None means that the command must add no step and leave the project equal to its state
    // before; the check is then not called and may be empty.
    std::optional<std::string> step;
    std::function<void(const Project&)> check;
  };
  const std::vector<Case> cases{
      {"level reset", [](Workspace& w) { w.resetSoundtrackLevel(QStringLiteral("Reset Level")); },
       "Reset Level",
       [](const Project& p) {
         // Level covers volume and mute. The trim of 0.5 and the loop come from the setup below
         // and must stay.
         EXPECT_DOUBLE_EQ(p.soundtrack->volume, 1.0);
         EXPECT_FALSE(p.soundtrack->muted);
         EXPECT_DOUBLE_EQ(p.soundtrack->trimInSeconds, 0.5);
         EXPECT_TRUE(p.soundtrack->loop);
       }},
      {"timing reset",
       [](Workspace& w) { w.resetSoundtrackTiming(QStringLiteral("Reset Audio Timing")); },
       "Reset Audio Timing",
       [](const Project& p) {
         EXPECT_DOUBLE_EQ(p.soundtrack->trimInSeconds, 0.0);
         EXPECT_DOUBLE_EQ(p.soundtrack->fadeInSeconds, 0.0);
         // The default fade-out is one second, not zero, so a timing reset shortens the 3.0 of the
         // setup to 1.0.
         EXPECT_DOUBLE_EQ(p.soundtrack->fadeOutSeconds, 1.0);
         EXPECT_FALSE(p.soundtrack->loop);
         EXPECT_DOUBLE_EQ(p.soundtrack->volume, 0.3);
         EXPECT_TRUE(p.soundtrack->muted);
       }},
      {"loop off",
       [](Workspace& w) { w.setSoundtrackLoop(QStringLiteral("Don't Loop Soundtrack"), false); },
       "Don't Loop Soundtrack", [](const Project& p) { EXPECT_FALSE(p.soundtrack->loop); }},
      {"loop on while looping",
       [](Workspace& w) { w.setSoundtrackLoop(QStringLiteral("Loop Soundtrack"), true); },
       std::nullopt,
       {}},
      {"volume", [](Workspace& w) { w.setSoundtrackVolume(QStringLiteral("Change Volume"), 0.8); },
       "Change Volume", [](const Project& p) { EXPECT_DOUBLE_EQ(p.soundtrack->volume, 0.8); }},
      {"removal keeps the grant", [](Workspace& w) { w.removeSoundtrack(); }, "Remove Soundtrack",
       [&](const Project& p) {
         EXPECT_FALSE(p.soundtrack.has_value());
         EXPECT_TRUE(grants(p, media.tone));
       }},
      {"fit clips to the audio after its trim",
       [](Workspace& w) { EXPECT_TRUE(w.fitClipsToAudio()); }, "Fit Clips to Audio",
       [](const Project& p) {
         // (2 s − 0.5 s) × 30 fps = 45 frames over three clips.
         EXPECT_EQ(testing_support::durations(p), (std::vector<std::int64_t>{15, 15, 15}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkspaceFixture f(timeline(3, 10));
    Workspace& w = *f.workspace;
    load(w, media.tone);
    w.updateSoundtrack(QStringLiteral("Setup"), [](Soundtrack& s) {
      s.volume = 0.3;
      s.muted = true;
      s.trimInSeconds = 0.5;
      s.fadeInSeconds = 1.5;
      s.fadeOutSeconds = 3.0;
      s.loop = true;
    });
    // Drops the steps of the load and the setup, so that the list afterwards holds only what the
    // command under test added.
    f.undo.clear();
    const Project before = f.document.project();
    c.command(w);
    if (c.step) {
      EXPECT_EQ(f.steps(), std::vector<std::string>{*c.step});
      c.check(f.document.project());
    } else {
      EXPECT_TRUE(f.steps().empty());
      EXPECT_EQ(f.document.project(), before);
    }
  }
}

TEST(WorkspaceInspectorSoundtrack, WithoutASoundtrackItsEditsDoNothing) {
  WorkspaceFixture f(timeline(3));
  Workspace& w = *f.workspace;
  const Project before = f.document.project();
  w.removeSoundtrack();
  w.resetSoundtrackLevel(QStringLiteral("Reset Level"));
  w.resetSoundtrackTiming(QStringLiteral("Reset Audio Timing"));
  w.setSoundtrackLoop(QStringLiteral("Loop Soundtrack"), true);
  w.setSoundtrackVolume(QStringLiteral("Change Volume"), 0.2);
  // The return value tells the caller that there was no audio to fit to; the clips keep their
  // lengths.
  EXPECT_FALSE(w.fitClipsToAudio());
  EXPECT_EQ(f.document.project(), before);
  EXPECT_TRUE(f.steps().empty());
}

}  // namespace
}  // namespace quorvale::app
