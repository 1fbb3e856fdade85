/*
 * Checks what the inspector's clip commands do to a project and which named undo steps they leave.
 * A table-driven test covers most commands: each row carries a starting project, a selection and a
 * command, and a shared loop runs it in a fresh window and compares the steps and the resulting
 * project. The other tests cover what a table row cannot: commands with nothing selected while a
 * typed edit is still open, random motion with and without a seed, keystrokes merged into one
 * step, and the choice of inspector tab. Expected values rest on the builders at the top, which
 * make three clips of 30 frames with no transitions unless a case changes them.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <string>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace {

using testing::clipID;
using testing::timeline;
using testing::WorkspaceFixture;
using Edits = WorkspaceInspectorEdits::ClipEdits;

// Three clips of 30 frames, changed by `prepare` before the window opens.
Project threeClips(const std::function<void(Project&)>& prepare = {}) {
  Project project = timeline(3, 30);
  // An empty std::function tests false, so calling this without an argument gives the plain
  // timeline.
  if (prepare) prepare(project);
  return project;
}

// Changes go through the list's own modify call, not through a reference to the element. The index
// is the position in the timeline, which the tests pair with clipID of the same number.
void onClip(Project& project, std::size_t i, const std::function<void(Clip&)>& change) {
  project.clips.modify(i, change);
}

// Fields not named here keep their defaults, so checks can compare a whole transition with
// dissolve(n) and thereby also notice a change to any other compared field.
Transition dissolve(std::int64_t frames = 15) {
  return Transition{.kind = TransitionKind::crossDissolve, .durationFrames = frames};
}

// Each case opens a window on its project with its selection, runs one command and names the
// undo step it must leave (none: no step and the project as it was); `check` reads the result.
TEST(WorkspaceInspectorClips, EachOperationLeavesItsNamedStepOrNone) {
  struct Case {
    const char* what;
    Project project;
    std::vector<std::uint32_t> selected;
    // When set, this is selected in addition to the clips in `selected`, which lets a case show
    // which of the two selections decides.
    std::optional<std::uint32_t> transition;  // the clip whose transition is selected
    std::function<void(Workspace&)> command;
    // Empty means two things are required: no undo step and a project equal to the starting one.
    std::optional<std::string> step;
    std::function<void(const Project&)> check = {};
  };
  // The checks capture this by reference. That holds because it lives in the test body, as do the
  // cases that use it.
  const auto rotation = [](const Project& p, std::size_t i) {
    return p.clips[i].transform.rotationDegrees.value();
  };
  // Writes the angle straight into the clip without folding it, which is how a case can start from
  // 270, a value that a rotation command would not leave behind.
  const auto atAngle = [](double degrees) {
    return threeClips(
        [=](Project& p) { onClip(p, 0, [=](Clip& c) { c.transform.rotationDegrees = degrees; }); });
  };
  // Rotation folds its result to above -180 and up to 180: 170 + 90 = 260 becomes 260 - 360 =
  // -100, -180 - 90 = -270 becomes 90, and 0 + 180 stays 180. What counts as a change is the
  // stored value, not the size of the turn. So a turn by 0 takes 270 to -90 and leaves a step,
  // while 45 turned by 0 or 30 turned by 360 ends where it began and leaves none.
  const std::vector<Case> cases{
      {"170 + 90",
       atAngle(170),
       {0},
       {},
       [](Workspace& w) { w.rotateSelectedClips(90); },
       "Rotate Right",
       [&](const Project& p) { EXPECT_EQ(rotation(p, 0), -100); }},
      {"-180 - 90",
       atAngle(-180),
       {0},
       {},
       [](Workspace& w) { w.rotateSelectedClips(-90); },
       "Rotate Left",
       [&](const Project& p) { EXPECT_EQ(rotation(p, 0), 90); }},
      {"0 + 180",
       atAngle(0),
       {0},
       {},
       [](Workspace& w) { w.rotateSelectedClips(180); },
       "Rotate Right",
       [&](const Project& p) { EXPECT_EQ(rotation(p, 0), 180); }},
      {"a turn by 0 that folds an angle is a left turn",
       atAngle(270),
       {0},
       {},
       [](Workspace& w) { w.rotateSelectedClips(0); },
       "Rotate Left",
       [&](const Project& p) { EXPECT_EQ(rotation(p, 0), -90); }},
      {"a turn by 0 of a folded angle changes nothing",
       atAngle(45),
       {0},
       {},
       [](Workspace& w) { w.rotateSelectedClips(0); },
       std::nullopt},
      {"a full turn changes nothing",
       atAngle(30),
       {0},
       {},
       [](Workspace& w) { w.rotateSelectedClips(360); },
       std::nullopt},
      {"nothing selected",
       atAngle(0),
       {},
       {},
       [](Workspace& w) { w.rotateSelectedClips(90); },
       std::nullopt},
      {"a selected transition limits the edit to its clip",
       threeClips([](Project& p) { onClip(p, 1, [](Clip& c) { c.transitionOut = dissolve(); }); }),
       {0, 1, 2},
       1,
       [](Workspace& w) { w.rotateSelectedClips(90); },
       "Rotate Right",
       [&](const Project& p) {
         // All three clips are selected, but the transition selected on clip 1 narrows the command
         // to that clip, so its neighbours stay at 0.
         EXPECT_EQ(rotation(p, 0), 0);
         EXPECT_EQ(rotation(p, 1), 90);
         EXPECT_EQ(rotation(p, 2), 0);
       }},
      {"one flipped and one plain both flip",
       threeClips(
           [](Project& p) { onClip(p, 0, [](Clip& c) { c.transform.flipHorizontal = true; }); }),
       {0, 1},
       {},
       [](Workspace& w) {
         // The flip is built from the whole selection because its direction depends on all of
         // those clips together. Toggling each clip by itself would merely swap a flipped and a
         // plain one.
         w.applyToSelectedClips(QStringLiteral("Flip Horizontal"),
                                Edits::flip(FlipAxis::horizontal, w.selectedClips()));
       },
       "Flip Horizontal",
       [](const Project& p) {
         EXPECT_TRUE(p.clips[0].transform.flipHorizontal);
         EXPECT_TRUE(p.clips[1].transform.flipHorizontal);
         // Clip 2 is outside the selection, and the next check shows that the other axis is not
         // touched.
         EXPECT_FALSE(p.clips[2].transform.flipHorizontal);
         EXPECT_FALSE(p.clips[1].transform.flipVertical);
       }},
      {"both flipped both unflip",
       threeClips([](Project& p) {
         // With each selected clip already flipped, the same command has to turn the flip off. The
         // mixed selection in the case above turns it on.
         for (std::size_t i : {0, 1})
           onClip(p, i, [](Clip& c) { c.transform.flipVertical = true; });
       }),
       {0, 1},
       {},
       [](Workspace& w) {
         w.applyToSelectedClips(QStringLiteral("Flip Vertical"),
                                Edits::flip(FlipAxis::vertical, w.selectedClips()));
       },
       "Flip Vertical",
       [](const Project& p) {
         EXPECT_FALSE(p.clips[0].transform.flipVertical);
         EXPECT_FALSE(p.clips[1].transform.flipVertical);
       }},
      {"reset framing",
       threeClips([](Project& p) {
         // Fit, scale and offset are the framing to be cleared. The motion preset is set as well
         // so that the check can show that it survives.
         onClip(p, 0, [](Clip& c) {
           c.fit = FitMode::fill;
           c.transform.scale = 2.0;
           c.transform.offsetX = 0.2;
           c.motion.preset = MotionPreset::zoomIn;
         });
       }),
       {0},
       {},
       [](Workspace& w) {
         w.applyToSelectedClips(QStringLiteral("Reset Framing"), Edits::resetFraming);
       },
       "Reset Framing",
       [](const Project& p) {
         // The reset empties the optional instead of storing some particular fit mode in it.
         EXPECT_FALSE(p.clips[0].fit.has_value());
         EXPECT_EQ(p.clips[0].transform, ClipTransform::identity());
         EXPECT_EQ(p.clips[0].motion.preset, MotionPreset::zoomIn);
       }},
      {"reset colour of neutral clips changes nothing",
       threeClips(),
       {0, 1},
       {},
       [](Workspace& w) {
         // The command does have clips to work on here, but they come out equal to what they were,
         // and that is enough to leave no undo step.
         w.applyToSelectedClips(QStringLiteral("Reset Colour"), Edits::resetColour);
       },
       std::nullopt},
      {"reset clip settings keeps length and transition",
       threeClips([](Project& p) {
         // Length and transition get unusual values, 12 and 8, so that keeping them cannot be
         // confused with resetting them to a default. The remaining fields are moved away from
         // neutral to show that they go back.
         onClip(p, 0, [](Clip& c) {
           c.durationFrames = 12;
           c.transitionOut = dissolve(8);
           c.fit = FitMode::fill;
           c.transform.rotationDegrees = 90;
           c.motion = Motion{.preset = MotionPreset::panLeft, .amount = 0.9};
           c.adjust.exposure = 1.0;
           c.caption = Caption{.text = "Dawn"};
         });
       }),
       {0},
       {},
       [](Workspace& w) {
         w.applyToSelectedClips(QStringLiteral("Reset Clip Settings"), Edits::resetClipSettings);
       },
       "Reset Clip Settings",
       [](const Project& p) {
         const Clip& c = p.clips[0];
         EXPECT_EQ(c.durationFrames, 12);
         EXPECT_EQ(c.transitionOut, dissolve(8));
         // The expected clip names just the four fields that must survive. Everything else in it
         // is a default, so a setting that the reset forgets makes this comparison fail.
         EXPECT_EQ(c, (Clip{.id = c.id,
                            .assetID = c.assetID,
                            .durationFrames = 12,
                            .transitionOut = dissolve(8)}));
       }},
      {"reset timing gives the default length",
       threeClips([](Project& p) { p.sequence.defaultClipFrames = 48; }),
       {1},
       {},
       [](Workspace& w) {
         // The default length belongs to the sequence and not to the clip, so the edit has to be
         // given the sequence of the current project.
         w.applyToSelectedClips(QStringLiteral("Reset Timing"),
                                Edits::resetTiming(w.project().sequence));
       },
       "Reset Timing",
       [](const Project& p) {
         // Clip 1 goes from 30 to the sequence's 48, and the two unselected clips keep 30.
         EXPECT_EQ(testing_support::durations(p), (std::vector<std::int64_t>{30, 48, 30}));
       }},
      {"motion styles reach every clip with the first selected amount",
       threeClips([](Project& p) {
         // The two selected clips disagree on the amount. The first one's 0.3 is used, and the 0.7
         // of the second is overwritten.
         onClip(p, 0, [](Clip& c) { c.motion.amount = 0.3; });
         onClip(p, 1, [](Clip& c) { c.motion.amount = 0.7; });
       }),
       {0, 1},
       {},
       [](Workspace& w) { w.applyMotionStyle(MotionStyle::alternate); },
       "Alternate Motion",
       [](const Project& p) {
         // The alternating presets go by position in the timeline. Clip 2 is not selected and
         // still gets the third one, because a motion style covers the whole sequence and the
         // selection supplies just amount and easing.
         const std::vector<MotionPreset> presets{MotionPreset::zoomIn, MotionPreset::zoomOut,
                                                 MotionPreset::panRight};
         for (std::size_t i = 0; i < 3; ++i) {
           EXPECT_EQ(p.clips[i].motion.preset, presets[i]);
           EXPECT_DOUBLE_EQ(p.clips[i].motion.amount, 0.3);
           EXPECT_EQ(p.clips[i].motion.easing, Easing::easeInOut);
         }
       }},
      {"amounts of 0 and mixed easings give the sequence's amount and ease in and out",
       threeClips([](Project& p) {
         // An amount of 0 would make the new motion invisible, so the sequence's 0.25 takes its
         // place. Linear and ease-in differ, so there is no common easing to keep and ease in and
         // out is used.
         p.sequence.autoMotionAmount = 0.25;
         onClip(p, 0, [](Clip& c) { c.motion = Motion{.amount = 0.0, .easing = Easing::linear}; });
         onClip(p, 1, [](Clip& c) { c.motion = Motion{.amount = 0.0, .easing = Easing::easeIn}; });
       }),
       {0, 1},
       {},
       [](Workspace& w) { w.applyMotionStyle(MotionStyle::random, 3); },
       "Randomise Motion",
       [](const Project& p) {
         for (const Clip& c : p.clips) {
           // Which preset each clip draws is left open. What must hold is that none of them ends
           // up without motion.
           EXPECT_NE(c.motion.preset, MotionPreset::none);
           EXPECT_DOUBLE_EQ(c.motion.amount, 0.25);
           EXPECT_EQ(c.motion.easing, Easing::easeInOut);
         }
       }},
      {"a shared easing is kept",
       threeClips([](Project& p) {
         // Clips 0 and 1 agree on ease-out. Clip 2 is left as it was, so the check over all clips
         // also shows that the shared easing is passed on to it.
         for (std::size_t i : {0, 1})
           onClip(p, i, [](Clip& c) { c.motion.easing = Easing::easeOut; });
       }),
       {0, 1},
       {},
       [](Workspace& w) { w.applyMotionStyle(MotionStyle::alternate); },
       "Alternate Motion",
       [](const Project& p) {
         for (const Clip& c : p.clips) EXPECT_EQ(c.motion.easing, Easing::easeOut);
       }},
      {"nothing selected: motion still reaches every clip",
       threeClips(),
       {},
       {},
       [](Workspace& w) { w.applyMotionStyle(MotionStyle::alternate); },
       "Alternate Motion",
       [](const Project& p) {
         // Nothing in this case sets an amount, so 0.4 comes from the untouched project, and this
         // check has to follow if that starting value changes.
         for (const Clip& c : p.clips) EXPECT_DOUBLE_EQ(c.motion.amount, 0.4);
       }},
      {"removing motion nobody has changes nothing",
       threeClips(),
       {0},
       {},
       [](Workspace& w) { w.applyMotionStyle(MotionStyle::none); },
       std::nullopt},
      {"a shared length for every clip",
       threeClips([](Project& p) {
         // The selected clips 0 and 2 agree on 9 frames, while clip 1 between them still has 30
         // and must be brought to 9. Where the selected lengths differ, as in the next case, there
         // is no value to spread and nothing happens.
         for (std::size_t i : {0, 2}) onClip(p, i, [](Clip& c) { c.durationFrames = 9; });
       }),
       {0, 2},
       {},
       [](Workspace& w) { w.applyDurationToAllClips(); },
       "Apply Duration to All Clips",
       [](const Project& p) {
         EXPECT_EQ(testing_support::durations(p), (std::vector<std::int64_t>{9, 9, 9}));
       }},
      {"differing lengths: nothing",
       threeClips([](Project& p) { onClip(p, 0, [](Clip& c) { c.durationFrames = 9; }); }),
       {0, 1},
       {},
       [](Workspace& w) { w.applyDurationToAllClips(); },
       std::nullopt},
      {"a shared motion for every clip",
       threeClips([](Project& p) {
         // All three motion fields are set, since the command spreads the whole motion and not
         // just its preset.
         onClip(p, 1, [](Clip& c) {
           c.motion =
               Motion{.preset = MotionPreset::panUp, .amount = 0.8, .easing = Easing::linear};
         });
       }),
       {1},
       {},
       [](Workspace& w) { w.applyMotionToAllClips(); },
       "Apply Motion to All Clips",
       [](const Project& p) {
         for (const Clip& c : p.clips)
           EXPECT_EQ(
               c.motion,
               (Motion{.preset = MotionPreset::panUp, .amount = 0.8, .easing = Easing::linear}));
       }},
      {"apply to all cuts with only the last clip",
       threeClips([](Project& p) { onClip(p, 0, [](Clip& c) { c.transitionOut = dissolve(); }); }),
       {2},
       {},
       [](Workspace& w) { w.applyTransitionToAllCuts(); },
       std::nullopt},
      {"apply to all cuts with differing transitions",
       threeClips([](Project& p) { onClip(p, 0, [](Clip& c) { c.transitionOut = dissolve(); }); }),
       {0, 1},
       {},
       [](Workspace& w) { w.applyTransitionToAllCuts(); },
       std::nullopt},
      {"a common cut removes every transition",
       threeClips([](Project& p) { onClip(p, 1, [](Clip& c) { c.transitionOut = dissolve(); }); }),
       {0, 2},
       {},
       [](Workspace& w) { w.applyTransitionToAllCuts(); },
       "Remove All Transitions",
       [](const Project& p) {
         // Clip 0 has no transition and clip 2, being last, does not count, so the common value is
         // a plain cut. Spreading it removes the dissolve on clip 1, which was not selected, and
         // the step is named after the removal.
         for (const Clip& c : p.clips) EXPECT_FALSE(c.transitionOut.has_value());
       }},
      {"a common cross dissolve goes on every cut, the last clip's own ignored",
       threeClips([](Project& p) {
         onClip(p, 0, [](Clip& c) { c.transitionOut = dissolve(6); });
         // A wipe here would make the selection differ from clip 0's dissolve if the last clip
         // counted, and the command would then do nothing, as with the differing transitions
         // above.
         onClip(p, 2, [](Clip& c) { c.transitionOut = Transition{.kind = TransitionKind::wipe}; });
       }),
       {0, 2},
       {},
       [](Workspace& w) { w.applyTransitionToAllCuts(); },
       "Apply Cross Dissolve to All Cuts",
       [](const Project& p) {
         EXPECT_EQ(p.clips[0].transitionOut, dissolve(6));
         // Clip 1 was not selected and gets the dissolve with clip 0's 6 frames, not the helper's
         // default of 15.
         EXPECT_EQ(p.clips[1].transitionOut, dissolve(6));
         // The last clip keeps what it had: the operation never writes it.
         EXPECT_EQ(p.clips[2].transitionOut, Transition{.kind = TransitionKind::wipe});
       }},
      {"the last clip never gets a transition",
       threeClips(),
       {2},
       {},
       [](Workspace& w) {
         // The last clip is the whole selection, so no clip is left to write to, and the command
         // must not leave an empty step under its name.
         w.setTransitionForInspectedClips(QStringLiteral("Set Transition"), dissolve());
       },
       std::nullopt},
      {"set transition on the inspected clips",
       threeClips(),
       {1, 2},
       {},
       [](Workspace& w) {
         // Of the two selected clips just clip 1 can take the transition. The last one is passed
         // over without stopping the edit.
         w.setTransitionForInspectedClips(QStringLiteral("Set Transition"), dissolve(4));
       },
       "Set Transition",
       [](const Project& p) {
         EXPECT_FALSE(p.clips[0].transitionOut.has_value());
         EXPECT_EQ(p.clips[1].transitionOut, dissolve(4));
         EXPECT_FALSE(p.clips[2].transitionOut.has_value());
       }},
      {"editing transitions leaves cuts alone",
       threeClips([](Project& p) { onClip(p, 0, [](Clip& c) { c.transitionOut = dissolve(); }); }),
       {0, 1},
       {},
       [](Workspace& w) {
         // The edit runs on transitions that exist. Clip 0 goes from 15 to 20 frames, while clip 1
         // is selected too but has a plain cut, which must not gain a transition.
         w.editSelectedTransitions(QStringLiteral("Change Transition Duration"),
                                   [](Transition& t) { t.durationFrames = 20; });
       },
       "Change Transition Duration",
       [](const Project& p) {
         EXPECT_EQ(p.clips[0].transitionOut, dissolve(20));
         EXPECT_FALSE(p.clips[1].transitionOut.has_value());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window and history for each case, so the steps compared below can come from this
    // case's command alone.
    WorkspaceFixture f(c.project);
    Workspace& w = *f.workspace;
    IDSet selection;
    for (std::uint32_t n : c.selected) selection.insert(clipID(n));
    w.editor().setSelection(selection);
    // Set after the clip selection, so that both are in place when the command runs.
    if (c.transition) w.editor().setSelectedTransitionClipID(clipID(*c.transition));
    c.command(w);
    if (c.step) {
      // Comparing the complete list catches a second step as well as a wrong name.
      EXPECT_EQ(f.steps(), std::vector<std::string>{*c.step});
    } else {
      EXPECT_TRUE(f.steps().empty());
      // Checked along with the steps, because a change made without an undo step would otherwise
      // go unnoticed.
      EXPECT_EQ(f.document.project(), c.project);
    }
    if (c.check) c.check(f.document.project());
  }
}

// Nothing is selected throughout, so each command in the list must return without touching the
// project, the history or the typed edit that is still open. Motion styles are not in the list
// because they reach every clip even without a selection.
TEST(WorkspaceInspectorClips, NothingInspectedLeavesProjectStepsAndATypedRunAlone) {
  WorkspaceFixture f(threeClips(
      [](Project& p) { onClip(p, 0, [](Clip& c) { c.motion.preset = MotionPreset::zoomIn; }); }));
  Workspace& w = *f.workspace;
  // This edit names its clip itself, so it works without a selection and leaves a run open for the
  // commands below to disturb.
  w.applyCoalesced(QStringLiteral("caption.text"), QStringLiteral("Edit Caption"),
                   Workspace::typingDelay, {clipID(0)},
                   [](Clip& c) { c.caption = Caption{.text = "D"}; });
  // Without an open run the last check of this test would prove nothing, so stop here if there is
  // none.
  ASSERT_TRUE(w.isCoalescing());
  // Taken after the typed edit, so the caption "D" is part of what must stay.
  const Project before = f.document.project();
  const std::vector<std::function<void()>> operations{
      [&] { w.applyToSelectedClips(QStringLiteral("Reset Motion"), Edits::resetMotion); },
      [&] { w.rotateSelectedClips(90); },
      [&] { w.applyDurationToAllClips(); },
      [&] { w.applyMotionToAllClips(); },
      [&] { w.applyTransitionToAllCuts(); },
      [&] { w.setTransitionForInspectedClips(QStringLiteral("Remove Transition"), std::nullopt); },
      [&] {
        w.editSelectedTransitions(QStringLiteral("Change Transition Direction"),
                                  [](Transition& t) { t.direction = Direction::up; });
      },
      [&] {
        // The key differs from that of the open run, so this also shows that a merged edit without
        // a target neither ends that run nor starts its own.
        w.applyCoalescedToInspectedClips(QStringLiteral("caption.color"),
                                         QStringLiteral("Change Caption Colour"),
                                         [](Clip& c) { c.caption = Caption{}; });
      },
  };
  for (const auto& operation : operations) operation();
  EXPECT_EQ(f.document.project(), before);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Edit Caption"});
  EXPECT_TRUE(w.isCoalescing());
}

// Two runs with seed 7 on equal projects must agree. Without a seed the outcome is unknown, so
// that part checks just what holds for any draw: each clip moves, and no two neighbours share a
// preset. Forty clips give a repeat many chances to show up.
TEST(WorkspaceInspectorClips, RandomMotionWithASeedRepeatsAndWithoutOneReachesEveryClip) {
  const Project start = timeline(40, 3);
  std::vector<Project> results;
  for (int run = 0; run < 2; ++run) {
    WorkspaceFixture f(start);
    f.workspace->applyMotionStyle(MotionStyle::random, 7);
    results.push_back(f.document.project());
  }
  EXPECT_EQ(results[0], results[1]);
  // Guards against both runs agreeing merely because the command did nothing.
  EXPECT_NE(results[0], start);

  WorkspaceFixture f(start);
  f.workspace->applyMotionStyle(MotionStyle::random);
  const auto& clips = f.document.project().clips;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    EXPECT_NE(clips[i].motion.preset, MotionPreset::none);
    // The first clip has no predecessor to compare with.
    if (i > 0) {
      EXPECT_NE(clips[i].motion.preset, clips[i - 1].motion.preset);
    }
  }
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Randomise Motion"});
}

TEST(WorkspaceInspectorClips, CaptionTypedWithinTheDelayIsOneStepThatUndoesWhole) {
  WorkspaceFixture f(threeClips());
  Workspace& w = *f.workspace;
  w.editor().setSelection({clipID(1)});
  const std::string typed = "Dawn!";
  // Each pass stands for one keystroke and writes the text so far: "D", "Da", "Daw" and so on up
  // to all five characters.
  for (std::size_t n = 1; n <= typed.size(); ++n) {
    w.applyCoalescedToInspectedClips(QStringLiteral("caption.text"), QStringLiteral("Edit Caption"),
                                     [&](Clip& c) {
                                       // The first keystroke creates the caption. Later ones keep
                                       // it and replace just its text.
                                       if (!c.caption) c.caption = Caption{};
                                       c.caption->text = typed.substr(0, n);
                                     });
  }
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Edit Caption"});
  ASSERT_TRUE(f.document.project().clips[1].caption.has_value());
  EXPECT_EQ(f.document.project().clips[1].caption->text, "Dawn!");
  f.undo.undo();
  // One undo goes back to having no caption at all, not to "Dawn", the text one keystroke earlier.
  EXPECT_FALSE(f.document.project().clips[1].caption.has_value());
  f.undo.redo();
  EXPECT_EQ(f.document.project().clips[1].caption->text, "Dawn!");
}

// Showing a tab always brings the inspector forward, but pins the tab only if a clip or transition
// is selected and the tab is not the clip tab. The second call in each case checks that repeating
// the request sends no signals.
TEST(WorkspaceInspectorClips, ShowingATabPinsItOnlyWithSomethingSelectedAndActivatesTheInspector) {
  struct Case {
    const char* what;
    InspectorTab tab;
    bool clipSelected;
    bool transitionSelected;
    bool pinned;
  };
  const std::vector<Case> cases{
      {"sequence with a clip selected", InspectorTab::sequence, true, false, true},
      {"audio with a transition selected", InspectorTab::audio, false, true, true},
      {"sequence without a selection", InspectorTab::sequence, false, false, false},
      {"clip never pins", InspectorTab::clip, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clip 0 is given a transition so that the transition case has a real one to select.
    WorkspaceFixture f(threeClips(
        [](Project& p) { onClip(p, 0, [](Clip& clip) { clip.transitionOut = dissolve(); }); }));
    Workspace& w = *f.workspace;
    if (c.clipSelected) w.editor().setSelection({clipID(2)});
    if (c.transitionSelected) w.editor().setSelectedTransitionClipID(clipID(0));
    // The spies start after the selection is made, so signals caused by selecting are not counted.
    QSignalSpy tabs(&w.editor(), &EditorState::inspectorTabsChanged);
    QSignalSpy panel(&w.editor(), &EditorState::activePanelChanged);
    w.showInspectorTab(c.tab);
    EXPECT_EQ(w.editor().inspectorTabs(), InspectorTabPolicy(c.tab, c.pinned));
    EXPECT_EQ(w.editor().inspectorTabs().isPinned(), c.pinned);
    EXPECT_EQ(w.editor().activePanel(), WorkspacePanel::inspector);
    EXPECT_EQ(panel.count(), 1);
    // Again: nothing differs, so nobody hears of it.
    const int tabNotices = static_cast<int>(tabs.count());
    w.showInspectorTab(c.tab);
    EXPECT_EQ(tabs.count(), tabNotices);
    EXPECT_EQ(panel.count(), 1);
    // Tabs and panels are view state, so they leave nothing to undo.
    EXPECT_TRUE(f.steps().empty());
  }
}

}  // namespace
}  // namespace quorvale::app
