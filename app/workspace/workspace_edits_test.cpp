/*
 * Drives workspace commands on small generated timelines and checks what they leave behind: undo
 * steps, clip order, selection, playhead and zoom. The cases build a WorkspaceFixture around a
 * project, call the workspace, then read the fixture's steps, its document or the editor state. A
 * table covers the step names, and separate tests cover behaviour that a name cannot show. The
 * last test leaves the workspace out and runs ShowInFolder against a fake file manager on a
 * private D-Bus session.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QSignalSpy>
#include <functional>
#include <string>

#include "app/platform/private_session_bus.hpp"
#include "app/platform/show_in_folder.hpp"
#include "app/work/seeded_random.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace workspace_edits_test {

using testing::assetID;
using testing::clipID;
using testing::numberedPhoto;
using testing::timeline;
using testing::WorkspaceFixture;

// Reads the last byte of each id, where the generated clips carry their number, so an order can be
// compared as a plain list such as 4, 3, 2, 1, 0.
std::vector<int> clipOrder(const Project& project) {
  std::vector<int> order;
  for (const Clip& clip : project.clips) order.push_back(clip.id.bytes()[15]);
  return order;
}

// Each case sets up the window's state on a fresh timeline of clips 30 frames long, runs one
// command and names the undo step it must leave (nothing: no step).
TEST(WorkspaceEdits, EachCommandLeavesItsNamedStepOrNone) {
  struct Case {
    const char* what;
    std::uint32_t clips;
    std::function<void(Workspace&)> command;
    std::optional<std::string> step;
  };
  // Makes a setup that adds photos no clip uses, numbered from 100 to stay clear of the timeline's
  // own.
  const auto withPhotos = [](std::uint32_t extra) {
    return [extra](Workspace& w) {
      w.apply(QStringLiteral("Import"), [extra](Project& p) {
        for (std::uint32_t n = 0; n < extra; ++n) p.assets.push_back(numberedPhoto(100 + n));
      });
      // Forgets the import, so the case sees the steps of its own command and no others.
      w.document().undoStack()->clear();
    };
  };
  // Some commands hold withPhotos by reference, which works because they run before this test
  // returns.
  const std::vector<Case> cases{
      {"add three", 2,
       [&](Workspace& w) {
         withPhotos(3)(w);
         w.addClips({assetID(100), assetID(101), assetID(102)}, 1);
       },
       "Add 3 Clips"},
      {"add one", 2,
       [&](Workspace& w) {
         withPhotos(1)(w);
         w.addClips({assetID(100)});
       },
       "Add Clip"},
      {"add unknown photos", 2, [](Workspace& w) { w.addClips({assetID(77)}); }, std::nullopt},
      {"move two", 4,
       [](Workspace& w) {
         // Slot 4 is the end of a timeline of four clips, so the first two move behind the others.
         w.moveClips({clipID(0), clipID(1)}, 4);
       },
       "Move 2 Clips"},
      {"move nothing", 4, [](Workspace& w) { w.moveClips({}, 2); }, std::nullopt},
      {"set duration of one", 3, [](Workspace& w) { w.setDuration(12, {clipID(0)}); },
       "Set Duration"},
      {"set duration of two below one frame", 3,
       [](Workspace& w) {
         // The length is raised to one frame, which still differs from 30, so a step is left.
         w.setDuration(-5, {clipID(0), clipID(1)});
       },
       "Set Duration of 2 Clips"},
      {"duplicate two", 3,
       [](Workspace& w) {
         w.selectClips({clipID(0), clipID(2)});
         w.duplicateSelection();
       },
       "Duplicate 2 Clips"},
      {"delete two of three stale ids", 3,
       [](Workspace& w) {
         // No clip has id 9 in a timeline of three, so the step must count two and not three.
         w.editor().setSelection({clipID(0), clipID(1), clipID(9)});
         w.deleteSelection();
       },
       "Delete 2 Clips"},
      {"delete one", 3,
       [](Workspace& w) {
         w.selectClips({clipID(2)});
         w.deleteSelection();
       },
       "Delete Clip"},
      {"delete in the bin, photos unused", 2,
       [&](Workspace& w) {
         // No clip uses these photos, so they are removed at once without a question.
         withPhotos(2)(w);
         w.editor().setActivePanel(WorkspacePanel::bin);
         w.editor().setBinSelection({assetID(100), assetID(101)});
         w.deleteSelection();
       },
       "Remove 2 Images"},
      {"delete in the bin, a photo in use, asks first", 2,
       [](Workspace& w) {
         // Clip 0 uses this photo, so the request is left pending and the project is unchanged.
         w.editor().setActivePanel(WorkspacePanel::bin);
         w.editor().setBinSelection({assetID(0)});
         w.deleteSelection();
       },
       std::nullopt},
      {"delete in the bin with nothing selected falls to the transition", 3,
       [](Workspace& w) {
         w.applyDefaultTransitionToAllCuts();
         // Without this the step from applying the transitions would be counted too.
         w.document().undoStack()->clear();
         w.selectTransition(0);
         // The bin is active but has no selection, so deleteSelection passes on to the selected
         // transition.
         w.editor().setActivePanel(WorkspacePanel::bin);
         w.deleteSelection();
       },
       "Remove Transition"},
      {"apply default transition at playhead 40", 3,
       [](Workspace& w) {
         // Frame 40 is 10 past the cut at 30 and 20 before the cut at 60, so the transition goes
         // on clip 0.
         w.seek(40);
         w.applyDefaultTransition();
       },
       "Apply Cross Dissolve"},
      {"apply default transition to the last clip only", 3,
       [](Workspace& w) {
         // Clip 2 is the last and has no cut after it, so there is nothing to change.
         w.selectClips({clipID(2)});
         w.applyDefaultTransition();
       },
       std::nullopt},
      {"apply to all cuts", 3, [](Workspace& w) { w.applyDefaultTransitionToAllCuts(); },
       "Apply Cross Dissolve to All Cuts"},
      {"sort", 3, [](Workspace& w) { w.sortClips(SortKey::name, false); }, "Sort by Name"},
      {"reverse", 3, [](Workspace& w) { w.reverseClipOrder(); }, "Reverse Order"},
      {"shuffle", 5, [](Workspace& w) { w.shuffleClips(42); }, "Shuffle"},
      {"mute without a soundtrack", 2, [](Workspace& w) { w.toggleSoundtrackMute(); },
       std::nullopt},
      {"a 20-step trim", 2,
       [](Workspace& w) {
         w.beginTrim();
         // Twenty lengths, 31 to 50, fall inside one transaction and must come out as one step.
         for (int i = 1; i <= 20; ++i) w.trimClip(clipID(0), 30 + i);
         w.endTransaction();
       },
       "Trim Clip"},
      {"a cancelled trim", 2,
       [](Workspace& w) {
         w.beginTrim();
         for (int i = 1; i <= 20; ++i) w.trimClip(clipID(0), 30 + i);
         w.cancelTrim();
       },
       std::nullopt},
      {"a trim back to its start", 2,
       [](Workspace& w) {
         w.beginTrim();
         w.trimClip(clipID(0), 40);
         // The clip is back at its starting 30 frames, so ending the transaction finds no change,
         // although both calls changed the project on the way.
         w.trimClip(clipID(0), 30);
         w.endTransaction();
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps one command's steps out of the next.
    WorkspaceFixture f(timeline(c.clips, 30));
    c.command(*f.workspace);
    const auto steps = f.steps();
    if (c.step) {
      EXPECT_EQ(steps, std::vector<std::string>{*c.step});
    } else {
      // The message is evaluated on failure alone, when there is a first step to print.
      EXPECT_TRUE(steps.empty()) << steps.front();
    }
  }
}

TEST(WorkspaceEdits, AddingSelectsTheNewClipsAndActivatesTheTimeline) {
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  w.apply(QStringLiteral("Import"), [](Project& p) {
    for (std::uint32_t n = 5; n < 8; ++n) p.assets.push_back(numberedPhoto(n));
  });
  // Starts on the other panel, so the switch to the timeline can be seen.
  w.editor().setActivePanel(WorkspacePanel::bin);
  const auto made = w.addClips({assetID(5), assetID(6), assetID(7)}, 1);
  ASSERT_EQ(made.size(), 3u);
  // Slot 1 puts the first new clip right after the first old one.
  EXPECT_EQ(w.clipIDs()[1], made[0]);
  EXPECT_EQ(w.editor().selection(), IDSet(made.begin(), made.end()));
  EXPECT_EQ(w.editor().selectionAnchor(), made[0]);
  EXPECT_EQ(w.editor().activePanel(), WorkspacePanel::timeline);

  w.editor().setActivePanel(WorkspacePanel::bin);
  // No photo has number 99, so nothing is made and the panel must not switch.
  EXPECT_TRUE(w.addClips({assetID(99)}).empty());
  EXPECT_EQ(w.editor().activePanel(), WorkspacePanel::bin);
}

TEST(WorkspaceEdits, RemovingPhotosInUseWaitsForConfirmation) {
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  w.apply(QStringLiteral("Import"), [](Project& p) { p.assets.push_back(numberedPhoto(9)); });
  // Photo 0 is used by a clip and photo 9 is not, yet both must wait.
  w.requestRemoveAssets({assetID(0), assetID(9)});
  EXPECT_EQ(w.editor().pendingAssetRemoval(), (IDSet{assetID(0), assetID(9)}));
  EXPECT_EQ(w.assets().size(), 3u);
  // Confirming means calling removeAssets with the pending set.
  w.removeAssets(*w.editor().pendingAssetRemoval());
  EXPECT_FALSE(w.editor().pendingAssetRemoval().has_value());
  EXPECT_EQ(w.assets().size(), 1u);
  // The clip that showed photo 0 went with it; the clip of photo 1 remains.
  EXPECT_EQ(w.timeline().count, 1);
  EXPECT_EQ(f.steps().back(), "Remove 2 Images");
}

TEST(WorkspaceEdits, TheTransitionAtThePlayheadGoesOnTheNearestCutTiesToTheEarlier) {
  // Pairs of playhead and expected clip index, with cuts at 30 and 60. 45 is the tie, 0 has no
  // earlier cut, and 89 lies in the last clip, which has no later one.
  const std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> cases{
      {40, 0}, {50, 1}, {45, 0}, {30, 0}, {89, 1}, {0, 0}};
  for (const auto& [playhead, target] : cases) {
    SCOPED_TRACE(playhead);
    WorkspaceFixture f(timeline(3, 30));
    f.workspace->seek(playhead);
    EXPECT_EQ(f.workspace->transitionTargetAtPlayhead(), target);
  }
  // One clip has no cut at all.
  WorkspaceFixture single(timeline(1, 30));
  EXPECT_FALSE(single.workspace->transitionTargetAtPlayhead().has_value());
}

TEST(WorkspaceEdits, SortActsOnTheSelectionOnlyWhenTwoOrMoreAreSelected) {
  WorkspaceFixture f(timeline(5));
  Workspace& w = *f.workspace;
  w.selectClips({clipID(1)});
  EXPECT_EQ(w.sortScopeTitle(), "Timeline");
  // With one clip selected the command still reverses the whole timeline.
  w.reverseClipOrder();
  EXPECT_EQ(clipOrder(f.document.project()), (std::vector<int>{4, 3, 2, 1, 0}));
  w.selectClips({clipID(3), clipID(1)});
  EXPECT_EQ(w.sortScopeTitle(), "2 Selected Clips");
  w.reverseClipOrder();
  // Clips 3 and 1 trade the places they held, the second and the fourth, and the unselected clips
  // do not move.
  EXPECT_EQ(clipOrder(f.document.project()), (std::vector<int>{4, 1, 2, 3, 0}));
}

TEST(WorkspaceEdits, ASeededShuffleComesOutTheSameEveryTime) {
  SeededRandom generator{0};
  // Pins the generator's first value for seed 0, so a change to its sequence is noticed even if
  // both runs below still agree.
  EXPECT_EQ(generator(), 0xE220A8397B1DCDAFULL);
  std::vector<std::vector<int>> orders;
  for (int run = 0; run < 2; ++run) {
    WorkspaceFixture f(timeline(12));
    f.workspace->shuffleClips(42);
    orders.push_back(clipOrder(f.document.project()));
  }
  EXPECT_EQ(orders[0], orders[1]);
  // Equal runs would also come from a shuffle that does nothing, so the order must differ from the
  // start.
  EXPECT_NE(orders[0], clipOrder(timeline(12)));
}

TEST(WorkspaceEdits, MuteTogglesWithItsOwnNames) {
  Project project = timeline(1);
  // A new soundtrack starts unmuted, which is why the first step is the mute.
  project.soundtrack = Soundtrack{};
  WorkspaceFixture f(project);
  f.workspace->toggleSoundtrackMute();
  f.workspace->toggleSoundtrackMute();
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Mute Soundtrack", "Unmute Soundtrack"}));
}

TEST(WorkspaceEdits, ReplacingTheProjectClearsSelectionSeeksToZeroAndFits) {
  // Replacing a project with an equal one leaves no step but must reset the view just the same.
  for (const bool equal : {true, false}) {
    SCOPED_TRACE(equal);
    WorkspaceFixture f(timeline(3, 30));
    Workspace& w = *f.workspace;
    w.setTimelineViewportWidth(1034);
    w.selectAll();
    w.seek(50);
    // Moves the zoom away from the fitted one, so the fit afterwards is a real change.
    w.zoomTimeline(4, 0);
    w.replaceProject(equal ? f.document.project() : timeline(10, 100), QStringLiteral("New"));
    EXPECT_EQ(f.steps(), equal ? std::vector<std::string>{} : std::vector<std::string>{"New"});
    EXPECT_TRUE(w.editor().selection().empty());
    EXPECT_FALSE(w.editor().selectionAnchor().has_value());
    EXPECT_EQ(w.editor().playheadFrame(), 0);
    EXPECT_TRUE(w.editor().hasFittedTimeline());
    // A width of 1034 leaves 1000 pixels for the clips: three of 30 frames share them over 90
    // frames, and ten of 100 frames get one pixel per frame.
    EXPECT_DOUBLE_EQ(w.editor().layout().pixelsPerFrame, equal ? 1000.0 / 90 : 1.0);
  }
}

TEST(WorkspaceEdits, ShowingTwoMissingPhotosWarnsAndOpensNothing) {
  int opened = 0;
  // Counts folder openings instead of opening any, so the test can show that the service was left
  // alone.
  ShowInFolder service(ShowInFolderOptions{.sessionBus = [] { return QDBusConnection(QString()); },
                                           .openFolder =
                                               [&](const QUrl&) {
                                                 ++opened;
                                                 return true;
                                               }});
  WorkspaceOptions options;
  options.showInFolder = &service;
  WorkspaceFixture f(timeline(2), options);
  // The generated photos have no files on disk, so the workspace warns before it reaches the
  // service.
  f.workspace->showInFolder({assetID(0), assetID(1)});
  ASSERT_TRUE(f.workspace->editor().statusMessage().has_value());
  EXPECT_EQ(f.workspace->editor().statusMessage()->text, Workspace::missingFileWarning);
  EXPECT_EQ(f.workspace->editor().statusMessage()->kind, StatusMessage::Kind::warning);
  EXPECT_EQ(opened, 0);
}

// Plays the desktop's file manager and records the calls it gets. The class info gives the D-Bus
// interface under which its slots are exported, so it must match the name callers use.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  std::vector<QStringList> calls;

 public slots:
  // The second argument is not used, but the signature needs it for the call to match.
  void ShowItems(const QStringList& uris, const QString&) { calls.push_back(uris); }
};

TEST(ShowInFolder, TheFileManagerOnTheBusGetsFileUrisAndWithoutItTheFolderOpens) {
  testing::TestApplication application;
  // A bus of its own keeps the test from reaching the file manager of the person running it.
  PrivateSessionBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "show-in-folder");
  ASSERT_TRUE(connection.isConnected());
  fixtures::TemporaryFolder folder;
  // The space in the name makes the percent encoding checked below matter.
  const auto photo = folder / "Sunrise 001.jpg";
  fixtures::writeFile(photo, "x");

  std::vector<QUrl> folders;
  ShowInFolder service(ShowInFolderOptions{.sessionBus = [&] { return connection; },
                                           .openFolder =
                                               [&](const QUrl& url) {
                                                 folders.push_back(url);
                                                 return true;
                                               }});
  QSignalSpy shown(&service, &ShowInFolder::shown);

  // Nobody owns the name yet: the folder opens instead.
  service.show({photo});
  // The answer comes through the event loop, so the test waits for the signal before it looks at
  // the result.
  ASSERT_TRUE(testing::processEventsUntil([&] { return shown.count() == 1; }));
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].toLocalFile().toStdString(), folder.path().string());

  FakeFileManager manager;
  // A second connection makes the call travel over the bus between two clients.
  QDBusConnection serving = QDBusConnection::connectToBus(bus.address(), "file-manager");
  // The object is registered before the service name, so a caller that sees the name also finds
  // the object.
  ASSERT_TRUE(serving.registerObject("/org/freedesktop/FileManager1", &manager,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serving.registerService("org.freedesktop.FileManager1"));
  service.show({photo});
  ASSERT_TRUE(testing::processEventsUntil([&] { return shown.count() == 2; }));
  ASSERT_EQ(manager.calls.size(), 1u);
  EXPECT_EQ(manager.calls[0],
            QStringList{QUrl::fromLocalFile(QString::fromStdString(photo.string()))
                            .toString(QUrl::FullyEncoded)});
  EXPECT_TRUE(manager.calls[0][0].startsWith("file:///"));
  EXPECT_TRUE(manager.calls[0][0].contains("Sunrise%20001.jpg"));
  // Still the one folder from before: once the file manager answers, the fallback is not used.
  EXPECT_EQ(folders.size(), 1u);
  // Qt keeps named connections for the whole process, so they are dropped here by name.
  QDBusConnection::disconnectFromBus("file-manager");
  QDBusConnection::disconnectFromBus("show-in-folder");
}

}  // namespace workspace_edits_test
}  // namespace quorvale::app

#include "workspace_edits_test.moc"
