/*
 * Tests how a workspace turns edits into undo steps, and how it treats things that arrive or
 * expire later: status timers, background results and closing. Most tests build a
 * WorkspaceFixture, act through the workspace or directly on its document, then compare the
 * project with the list of step names. Typed edits merge while their run is open, and edits inside
 * a transaction become one step when it closes. Results that arrive during a transaction wait for
 * its end. Timers and background work need the event loop, so tests process events until a
 * condition holds before they check.
 */
#include "app/workspace/workspace.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>
#include <string>

#include "app/workspace/workspace_registry.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace {

using namespace std::chrono_literals;
using testing::clipID;
using testing::timeline;
using testing::WorkspaceFixture;

// Key and step name come from TypedEdits rather than being spelled out here; the tests see the
// name as "Edit Caption" in the undo list.
const QString captionKey = QString::fromLatin1(TypedEdits::captionText.key);
const QString captionName = QString::fromLatin1(TypedEdits::captionText.name);

// Lets a test shorten the time a message stays up, so it can wait for the expiry in milliseconds.
WorkspaceOptions withStatusDuration(std::chrono::milliseconds duration) {
  WorkspaceOptions options;
  options.statusDuration = duration;
  return options;
}

// A clip without a caption reads as an empty string, so the first typed character needs no special
// case and an undone caption can be compared with "".
std::string caption(const Project& project, std::size_t clip = 0) {
  const auto& value = project.clips[clip].caption;
  return value ? value->text : std::string{};
}

// Types one more character into clip 0's caption.
void type(Workspace& workspace, char character, std::chrono::milliseconds delay = 10s) {
  // Each call sets the whole text, built from what the project holds now, so "ab" followed by 'c'
  // writes "abc". The default delay of 10 s is far longer than a test takes, so the run isn't
  // closed by its timer unless a test passes a shorter delay.
  const std::string text = caption(workspace.project()) + character;
  workspace.applyCoalesced(captionKey, captionName, delay, IDSet{clipID(0)}, [&](Clip& clip) {
    if (!clip.caption) clip.caption = Caption{};
    clip.caption->text = text;
  });
}

// Changes clip 0 through the ordinary edit path, so a call outside a transaction makes its own
// step and a call inside one joins the gesture.
void setLength(Workspace& workspace, std::int64_t frames) {
  workspace.apply(QStringLiteral("Set Duration"), [&](Project& project) {
    project.clips.modify(0, [&](Clip& clip) { clip.durationFrames = frames; });
  });
}

TEST(WorkspaceEditPath, TypedCharactersMergeIntoOneStepThatUndoesAndRedoesWhole) {
  WorkspaceFixture f(timeline(2));
  // Five keystrokes with nothing between them stay in one run, so one undo goes straight back to
  // no text, not to "Dawn".
  for (char c : std::string("Dawn!")) type(*f.workspace, c);

  EXPECT_EQ(caption(f.document.project()), "Dawn!");
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Edit Caption"});
  f.document.undo();
  EXPECT_EQ(caption(f.document.project()), "");
  f.document.redo();
  EXPECT_EQ(caption(f.document.project()), "Dawn!");
}

// Each case does something between the second and the third keystroke; all but the last
// split the run.
TEST(WorkspaceEditPath, APauseSaveUndoOrOtherEditBetweenKeystrokesStartsANewStep) {
  struct Case {
    const char* what;
    std::function<void(WorkspaceFixture&)> between;
    std::chrono::milliseconds delay;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases{
      // However busy the machine, the pause lasts until the step's timer has closed it.
      {"a pause longer than the delay",
       [](WorkspaceFixture& f) {
         // Waits for the run to close instead of sleeping for a fixed time, which could be too
         // short on a slow machine.
         EXPECT_TRUE(testing::processEventsUntil([&] { return !f.workspace->isCoalescing(); }, 5s));
       },
       1ms,
       {"Edit Caption", "Edit Caption"}},
      {"a save",
       [](WorkspaceFixture& f) { f.document.snapshot(); },
       10s,
       {"Edit Caption", "Edit Caption"}},
      {"another edit",
       [](WorkspaceFixture& f) { setLength(*f.workspace, 7); },
       10s,
       {"Edit Caption", "Set Duration", "Edit Caption"}},
      {"an undo and a redo",
       [](WorkspaceFixture& f) {
         // The pair leaves the text at "ab" and the first step in the list, yet the run is closed:
         // 'c' gets a step of its own instead of changing the redone one.
         f.document.undo();
         f.document.redo();
       },
       10s,
       {"Edit Caption", "Edit Caption"}},
      {"a transaction",
       [](WorkspaceFixture& f) {
         // The empty transaction adds no step, but opening and closing it is enough to end the
         // typing run.
         f.workspace->beginTransaction(QStringLiteral("Drag"));
         f.workspace->endTransaction();
       },
       10s,
       {"Edit Caption", "Edit Caption"}},
      {"a pause shorter than the delay",
       [](WorkspaceFixture&) { testing::processEventsUntil([] { return false; }, 20ms); },
       10s,
       {"Edit Caption"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkspaceFixture f(timeline(2));
    type(*f.workspace, 'a', c.delay);
    // No events are processed between these two keystrokes, so even the 1 ms timer can't fire
    // here, and 'a' and 'b' share a step in each case.
    type(*f.workspace, 'b', c.delay);
    c.between(f);
    type(*f.workspace, 'c', c.delay);
    EXPECT_EQ(caption(f.document.project()), "abc");
    EXPECT_EQ(f.steps(), c.steps);
  }
}

TEST(WorkspaceEditPath, CoalescedEditThatChangesNothingLeavesNoRun) {
  WorkspaceFixture f(timeline(1));
  // The callback leaves the clip as it was, so there must be neither a step nor an open run for a
  // later keystroke to join.
  f.workspace->applyCoalesced(captionKey, captionName, 10s, IDSet{clipID(0)}, [](Clip&) {});
  EXPECT_FALSE(f.workspace->isCoalescing());
  EXPECT_TRUE(f.steps().empty());
}

// The length goes from 30 to 40 and back to 30. The transaction compares where it ends with where
// it began, so the edits in between leave no trace in the undo list.
TEST(WorkspaceEditPath, ADragBackToItsStartLeavesNoStepAndOneEndingElsewhereLeavesOne) {
  WorkspaceFixture f(timeline(2, 30));
  f.workspace->beginTransaction(QStringLiteral("Change Length"));
  setLength(*f.workspace, 40);
  setLength(*f.workspace, 30);
  f.workspace->endTransaction();
  EXPECT_TRUE(f.steps().empty());

  f.workspace->beginTransaction(QStringLiteral("Change Length"));
  setLength(*f.workspace, 40);
  setLength(*f.workspace, 50);
  // Edits show in the document while the gesture is still open; only the undo step waits for its
  // end.
  EXPECT_EQ(f.document.project().clips[0].durationFrames, 50);
  EXPECT_TRUE(f.steps().empty());
  // Opening another gesture first closes this one with its step.
  f.workspace->beginTransaction(QStringLiteral("Other"));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Length"});
  // The second gesture changed nothing, so the list still holds only the first one's step.
  f.workspace->endTransaction();
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Length"});
  f.document.undo();
  // One undo goes back to 30, the length before the gesture, not to the 40 it passed through.
  EXPECT_EQ(f.document.project().clips[0].durationFrames, 30);
}

TEST(WorkspaceEditPath, ApplyReportsChangesAndRegistersOneStepEach) {
  WorkspaceFixture f(timeline(2, 30));
  QSignalSpy revisions(f.workspace.get(), &Workspace::revisionChanged);
  // An edit that changes nothing returns false, emits no revision signal and registers no step.
  EXPECT_FALSE(f.workspace->apply(QStringLiteral("Nothing"), [](Project&) {}));
  EXPECT_EQ(revisions.count(), 0);
  setLength(*f.workspace, 5);
  setLength(*f.workspace, 6);
  // Steps with equal names stay apart here, since apply() doesn't merge as applyCoalesced() does.
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Set Duration", "Set Duration"}));
  EXPECT_EQ(f.workspace->revision(), 2);
  f.document.undo();
  EXPECT_EQ(f.workspace->project().clips[0].durationFrames, 5);
  // Undo counts as a change too: the revision goes on from 2 to 3 and doesn't return to 1, so it
  // can't be used to tell that old content is back.
  EXPECT_EQ(f.workspace->revision(), 3);
}

// Qt fires due timers in the order of their due times, and keeps intervals this short exact,
// so timers of the test's own mark the moments to look at, whatever the machine's load: the
// look comes after the first message's time is up and before the second's.
TEST(WorkspaceStatus, AnOlderTimerNeverClearsANewerMessage) {
  constexpr auto duration = 10ms;
  WorkspaceFixture f(Project{}, withStatusDuration(duration));
  Workspace& w = *f.workspace;
  w.showStatus("first", StatusMessage::Kind::info);
  std::optional<std::string> shownAfterTheFirstsTime;
  bool looked = false;
  // The first message is due to go at 10 ms. The second replaces it at about 5 ms and is due at
  // about 15, so this look at about 10 falls between the two. If the first timer cleared whatever
  // was showing, the optional would stay empty.
  QTimer::singleShot(duration, Qt::PreciseTimer, &w, [&] {
    looked = true;
    if (const auto& shown = w.editor().statusMessage()) shownAfterTheFirstsTime = shown->text;
  });
  QTimer::singleShot(duration / 2, Qt::PreciseTimer, &w,
                     [&] { w.showStatus("second", StatusMessage::Kind::warning); });
  ASSERT_TRUE(testing::processEventsUntil([&] { return looked; }, 5s));
  EXPECT_EQ(shownAfterTheFirstsTime, "second");
  // The newer message must still go away by its own timer.
  EXPECT_TRUE(testing::processEventsUntil([&] { return !w.editor().statusMessage(); }, 5s));
}

TEST(WorkspaceStatus, AMessageOtherCodePutInPlaceIsNotCleared) {
  WorkspaceFixture f(Project{}, withStatusDuration(10ms));
  Workspace& w = *f.workspace;
  w.showStatus("mine", StatusMessage::Kind::info);
  // Set on the editor directly, past showStatus(), so the timer started for "mine" is still
  // running while "theirs" is on show.
  w.editor().setStatusMessage(StatusMessage{"theirs", StatusMessage::Kind::info});
  // The condition is never true, so this processes events for the full 40 ms, four times the
  // message's duration, and the old timer has come due by then.
  testing::processEventsUntil([] { return false; }, 40ms);
  ASSERT_TRUE(w.editor().statusMessage().has_value());
  EXPECT_EQ(w.editor().statusMessage()->text, "theirs");
}

TEST(WorkspaceClose, ClosingStopsPlaybackRemovesTheObserverAndIsHarmlessTwice) {
  WorkspaceFixture f(timeline(2, 30));
  Workspace& w = *f.workspace;
  // Leaves a typing run open and playback running, so close() has both to end.
  type(w, 'x');
  w.togglePlay();
  ASSERT_NE(w.playback().rate(), 0);
  w.close();
  EXPECT_EQ(w.playback().rate(), 0);
  EXPECT_FALSE(w.isCoalescing());
  const std::int64_t revision = w.revision();
  // Edits the document, which lives on after the workspace is closed. The unchanged revision shows
  // that the workspace no longer follows it.
  f.document.edit(QStringLiteral("Elsewhere"), [](Project& p) { p.clips.set(0, p.clips[1]); });
  EXPECT_EQ(w.revision(), revision);
  // A second close must do nothing harmful and leave the workspace closed.
  w.close();
  EXPECT_TRUE(w.isClosed());
}

// The thumbnail store is the process's: what only the closed window showed goes with it, and
// what another open window shows stays. The store keeps failures here (its loads give nothing).
TEST(WorkspaceClose, ClosingDropsTheThumbnailsOnlyItsWindowShowed) {
  WorkspaceFixture closing(timeline(3));
  // Photo 2 is in both projects, while 0 and 1 belong only to the closing window and 7 only to the
  // one that stays.
  Project other = timeline(0);
  other.assets.assign({testing::numberedPhoto(2), testing::numberedPhoto(7)});
  // Borrows the first fixture's store, so both windows share one as they do in the process. The
  // first fixture must therefore be declared earlier, so that it is destroyed later.
  WorkspaceFixture staying(other, {}, &closing.thumbnails);
  QWidget closingWindow, stayingWindow;
  auto& registry = WorkspaceRegistry::shared();
  registry.registerWindow(closing.workspace.get(), &closingWindow);
  registry.registerWindow(staying.workspace.get(), &stayingWindow);
  ThumbnailStore& store = closing.thumbnails;
  for (const std::uint32_t n : {0u, 1u, 2u, 7u})
    store.image(testing::numberedPhoto(n), ThumbnailStore::Size::small);
  // Loads have to finish before the close; until then there are no recorded failures to look for.
  ASSERT_TRUE(testing::processEventsUntil([&] { return store.pendingCount() == 0; }));
  // A recorded failure serves as the sign that the store still knows a photo, since no load here
  // gives an image.
  const auto known = [&](std::uint32_t n) {
    return store.hasFailed({testing::numberedPhoto(n).path, ThumbnailStore::Size::small});
  };
  ASSERT_TRUE(known(0) && known(1) && known(2) && known(7));

  closing.workspace->close();
  EXPECT_FALSE(known(0));
  EXPECT_FALSE(known(1));
  // Photo 2 was shown by both windows, so the one still open keeps it in the store.
  EXPECT_TRUE(known(2));
  EXPECT_TRUE(known(7));
  // The registry is shared between tests, so both entries are taken out before the local
  // workspaces and windows are destroyed.
  registry.remove(closing.workspace.get());
  registry.remove(staying.workspace.get());
}

// A background result (here a chosen soundtrack) arriving during a trim is neither taken into
// the trim's step nor thrown away when the trim is abandoned: it becomes a step of its own.
TEST(WorkspaceDeferredResults, ASoundtrackArrivingMidTrimSurvivesTheCancelledTrimAsItsOwnStep) {
  fixtures::TemporaryFolder folder;
  const auto file = folder / "tune.wav";
  fixtures::writeWav(file, 8000, 1, fixtures::sine(8000, 1, 8000, 440, 0.5));

  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "ended");
    WorkspaceFixture f(timeline(2, 30));
    Workspace& w = *f.workspace;
    w.beginTrim();
    w.trimClip(clipID(0), 45);
    bool done = false;
    w.setSoundtrack(file, [&](auto result) {
      EXPECT_TRUE(result.has_value());
      done = true;
    });
    // A count of 1 means the import has finished and its result is being held, because the trim is
    // still open.
    ASSERT_TRUE(testing::processEventsUntil([&] { return w.deferredCount() == 1; }));
    EXPECT_FALSE(f.document.project().soundtrack.has_value());
    // Trims once more after the result has arrived, to show that holding it doesn't disturb the
    // gesture.
    w.trimClip(clipID(0), 50);
    if (cancel)
      w.cancelTrim();
    else
      w.endTransaction();
    // No events are processed between closing the trim and these checks, so the held result must
    // go in as part of that call, whether the trim was cancelled or ended.
    EXPECT_TRUE(done);
    ASSERT_TRUE(f.document.project().soundtrack.has_value());
    // The project stores the canonical path, so the expected one is resolved too; a temporary
    // folder may be reached through a symbolic link.
    EXPECT_EQ(f.document.project().soundtrack->path, std::filesystem::canonical(file).string());
    // Cancelling restores the 30 frames from before the trim, while ending keeps the last length,
    // 50. The soundtrack is there in both cases.
    EXPECT_EQ(f.document.project().clips[0].durationFrames, cancel ? 30 : 50);
    // When the trim is kept, its step comes first and the soundtrack's second, so one undo removes
    // only the soundtrack.
    const std::vector<std::string> expected =
        cancel ? std::vector<std::string>{"Set Soundtrack"}
               : std::vector<std::string>{"Trim Clip", "Set Soundtrack"};
    EXPECT_EQ(f.steps(), expected);
  }
}

TEST(WorkspaceDeferredResults, ATransactionClosedOnTheDocumentStillLetsHeldResultsIn) {
  WorkspaceFixture f(timeline(2, 30));
  Workspace& w = *f.workspace;
  // Opened and closed on the document, so the workspace's own endTransaction() isn't the call that
  // ends it. The held results go in later through the event loop, hence the wait below.
  f.document.beginTransaction(QStringLiteral("Trim Clip"));
  w.applyDeferred(QStringLiteral("First"), [](Project& p) { p.sequence.defaultClipFrames = 7; });
  w.applyDeferred(QStringLiteral("Second"), [](Project& p) { p.sequence.defaultClipFrames = 8; });
  EXPECT_EQ(w.deferredCount(), 2u);
  f.document.endTransaction();
  ASSERT_TRUE(testing::processEventsUntil([&] { return w.deferredCount() == 0; }));
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"First", "Second"}));
  // Both results set the same field, so the final 8 shows they were applied in the order they
  // arrived, each with its own step.
  EXPECT_EQ(f.document.project().sequence.defaultClipFrames, 8);
}

TEST(WorkspaceDeferredResults, SoundtrackImportErrorsReachTheCallerAndChangeNothing) {
  fixtures::TemporaryFolder folder;
  const auto text = folder / "notes.m4a";
  fixtures::writeFile(text, "not audio at all");
  // Two ways to fail: a file that doesn't exist, and one whose extension suggests audio but whose
  // content is text.
  const std::vector<std::filesystem::path> files{folder / "missing.wav", text};
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    WorkspaceFixture f(timeline(1));
    // The outer optional tells whether the callback has run, the inner expected whether the import
    // succeeded. Waiting on the outer one keeps a missing answer apart from a reported error.
    std::optional<std::expected<void, MediaImporter::SoundtrackFailure>> outcome;
    f.workspace->setSoundtrack(file, [&](auto result) { outcome = result; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->has_value());
    EXPECT_FALSE(MediaImporter::message(outcome->error()).empty());
    EXPECT_FALSE(f.document.project().soundtrack.has_value());
    EXPECT_TRUE(f.steps().empty());
  }
}

}  // namespace
}  // namespace quorvale::app
