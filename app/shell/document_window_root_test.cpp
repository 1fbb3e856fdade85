// Before any Qt header: GLib (under libvips) names a member "signals", which Qt defines away.
#include "core/platform/images/image_test_files.hpp"
// clang-format off
#include "app/shell/document_window_root.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bin/bin_item_model.hpp"
#include "app/bin/bin_item_painting.hpp"
#include "app/bin/media_bin_panel.hpp"
#include "app/exporting/export_session.hpp"
#include "app/panels/monitor_canvas_view.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/preferences_test_support.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/status_bar.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/system/environment_override.hpp"

namespace quorvale::app {
namespace document_window_root_test {

namespace fs = std::filesystem;

// Each test gets fresh preferences and its own temporary folder. Both outlive the test body, so
// windows made in a body are gone before the preferences scope ends.
class DocumentWindowRootTest : public ::testing::Test {
 protected:
  // The first-window flag lasts as long as the process, so without this reset a test's result
  // would depend on the tests run before it.
  DocumentWindowRootTest() { DocumentWindowRoot::resetFirstWindowForTests(); }

  // A window holding a root, as the document windows do; the root goes first.
  struct Window {
    explicit Window(Project project) : document(std::move(project)) {
      // The document and the root are given the same stack, so both work with one undo history.
      document.setUndoStack(&undoStack);
      root = new DocumentWindowRoot(document, undoStack, &window);
      window.setCentralWidget(root);
    }
    // takeCentralWidget hands the root to the caller, and deleting it here closes its workspace
    // while the window is still whole. Left in place, it would be deleted inside the window's own
    // destructor, with the QMainWindow part already gone.
    ~Window() { delete window.takeCentralWidget(); }
    // The order of these members matters: they are destroyed from the last up, so the window goes
    // before the document and the undo stack its content refers to.
    QUndoStack undoStack;
    QuorvaleDocument document;
    QMainWindow window;
    DocumentWindowRoot* root = nullptr;
  };

  const testing::ScopedSharedPreferences preferences;
  QTemporaryDir folder;
};

TEST_F(DocumentWindowRootTest, MakesItsWorkspaceOnceAtFirstShowAndRegistersTheWindow) {
  Window w{Project{}};
  EXPECT_EQ(w.root->workspace(), nullptr);
  // Set up before show, because workspaceMade is emitted directly during the show event.
  QSignalSpy made(w.root, &DocumentWindowRoot::workspaceMade);
  w.window.show();
  ASSERT_NE(w.root->workspace(), nullptr);
  Workspace* workspace = w.root->workspace();
  EXPECT_EQ(WorkspaceRegistry::shared().window(workspace), &w.window);
  w.window.hide();  // minimising keeps the workspace
  w.window.show();
  EXPECT_EQ(w.root->workspace(), workspace);
  EXPECT_EQ(made.count(), 1);
  EXPECT_FALSE(workspace->isClosed());

  // Called on the root instead of closing the window, so the root and its closed workspace still
  // exist for the two checks that follow.
  w.root->windowDidDisappear();
  EXPECT_TRUE(workspace->isClosed());
  EXPECT_EQ(WorkspaceRegistry::shared().window(workspace), nullptr);
}

TEST_F(DocumentWindowRootTest, OnlyTheFirstFreshWindowOfALaunchWelcomes) {
  // The second window is fresh in every row and is still expected to stay quiet. In the last row
  // the user isn't onboarded and the first window holds a clip, so it gives 0 welcomes, yet it
  // sets the flag and the second gives 0 too.
  const struct {
    bool onboarded;
    bool firstIsFresh;
    int firstWelcomes;
  } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.onboarded << c.firstIsFresh);
    // Each row stands for a launch of its own; the fixture's reset would cover only the first.
    DocumentWindowRoot::resetFirstWindowForTests();
    Preferences::shared().setHasCompletedOnboarding(c.onboarded);
    Project first;
    if (!c.firstIsFresh) first.clips.assign(std::vector<Clip>{Clip{}});
    Window one{first};
    QSignalSpy welcomeOne(one.root, &DocumentWindowRoot::welcomeDue);
    one.window.show();
    Window two{Project{}};
    QSignalSpy welcomeTwo(two.root, &DocumentWindowRoot::welcomeDue);
    two.window.show();
    // welcomeDue is queued, so both counts would still be 0 here without this, and the first row
    // would fail.
    QCoreApplication::processEvents();
    EXPECT_EQ(welcomeOne.count(), c.firstWelcomes);
    EXPECT_EQ(welcomeTwo.count(), 0);
  }
}

TEST_F(DocumentWindowRootTest, PhotosMovedWithTheProjectAreFoundWithoutAnUndoStep) {
  const fs::path base(folder.path().toStdString());
  fs::create_directories(base / "moved" / "photos");
  fixtures::writeTestImage(base / "moved" / "photos" / "a.jpg", 32, 24, ".jpg");
  fixtures::writeTestImage(base / "kept.jpg", 32, 24, ".jpg");
  Project project;
  // The saved path is dead, but photos/a.jpg next to the project in "moved" exists, so this one is
  // re-pointed.
  MediaAsset moved;
  moved.id = Uuid::random();
  moved.path = (base / "old" / "photos" / "a.jpg").string();
  moved.relativePath = "photos/a.jpg";
  // Still readable at its saved path, so that path stays, although the relative one leads nowhere.
  MediaAsset kept;
  kept.id = Uuid::random();
  kept.path = (base / "kept.jpg").string();
  kept.relativePath = "elsewhere/kept.jpg";
  // Neither the saved path nor moved/gone.jpg exists, so the saved path is left as it was.
  MediaAsset gone;
  gone.id = Uuid::random();
  gone.path = (base / "old" / "gone.jpg").string();
  gone.relativePath = "gone.jpg";
  project.assets.assign(std::vector<MediaAsset>{moved, kept, gone});

  Window w{project};
  // Has to come before show: the relative paths are resolved against this file's folder while the
  // workspace is made, and without a file nothing is tried.
  w.document.setFileURL(base / "moved" / "trip.quorvale");
  w.window.show();
  const auto& assets = w.document.project().assets;
  EXPECT_EQ(assets[0].path, (base / "moved" / "photos" / "a.jpg").string());
  EXPECT_EQ(assets[1].path, kept.path);
  EXPECT_EQ(assets[2].path, gone.path);
  EXPECT_FALSE(w.undoStack.canUndo());
}

TEST_F(DocumentWindowRootTest, APhotoRenamedWhileAwayIsOfflineOnReturn) {
  const fs::path base(folder.path().toStdString());
  fixtures::writeTestImage(base / "a.jpg", 32, 24, ".jpg");
  Project project;
  MediaAsset photo;
  photo.id = Uuid::random();
  photo.path = (base / "a.jpg").string();
  project.assets.assign(std::vector<MediaAsset>{photo});
  Window w{project};
  w.window.show();
  ASSERT_TRUE(w.root->workspace()->missingAssetIDs().empty());

  fs::rename(base / "a.jpg", base / "b.jpg");
  // The rename alone goes unnoticed, as the missing photos are looked up again on activation.
  EXPECT_TRUE(w.root->workspace()->missingAssetIDs().empty());
  // What the platform reports when the user comes back from another application.
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(w.root->workspace()->missingAssetIDs(), IDSet{photo.id});
  fs::rename(base / "b.jpg", base / "a.jpg");
  // The file is back under its name by now, yet the photo stays missing: only the active state
  // triggers a new look.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(w.root->workspace()->missingAssetIDs(), IDSet{photo.id});
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(w.root->workspace()->missingAssetIDs().empty());
}

TEST_F(DocumentWindowRootTest, ClosingTheWindowCancelsItsExport) {
  const fs::path base(folder.path().toStdString());
  fixtures::writeTestImage(base / "a.jpg", 640, 480, ".jpg");
  Project project;
  MediaAsset photo;
  photo.id = Uuid::random();
  photo.path = (base / "a.jpg").string();
  photo.pixelWidth = 640;
  photo.pixelHeight = 480;
  project.assets.assign(std::vector<MediaAsset>{photo});
  // Long enough that the run is still going when the window closes.
  Clip clip;
  clip.id = Uuid::random();
  clip.assetID = photo.id;
  clip.durationFrames = 30 * 600;
  project.clips.assign(std::vector<Clip>{clip});

  ASSERT_TRUE(ProjectCodec::write(project, base / "long.quorvale"));
  DocumentController controller{RecentProjects(fs::path())};
  MainWindow* window = controller.openFile(base / "long.quorvale");
  ASSERT_NE(window, nullptr);
  // The cast relies on a MainWindow having a DocumentWindowRoot as its central widget.
  Workspace* workspace = static_cast<DocumentWindowRoot*>(window->centralWidget())->workspace();
  ASSERT_NE(workspace, nullptr);
  // The project's own settings: no step, so the window closes without asking.
  workspace->exportMovie(workspace->project().exportSettings, base / "out.mp4");
  ASSERT_TRUE(workspace->exportSession().isBusy());
  ASSERT_TRUE(window->undoStack().isClean());
  // Turns null when the window is destroyed, which may come after close() has returned, hence the
  // wait on it below.
  QPointer<MainWindow> alive(window);
  window->close();
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return alive.isNull(); }));
  // The window can be gone before the cancelled run has ended. Looking for the file any earlier
  // could pass merely because the run had not got that far.
  ExportSession::waitForLingeringRuns();
  EXPECT_FALSE(fs::exists(base / "out.mp4"));
}

// A project file whose photos can't be shown for every reason: a file in place that isn't an
// image, a file gone, and a relative path that climbs out to a readable system file; and one
// photo that shows. Every view of the window gives the same answer for the three.
TEST_F(DocumentWindowRootTest, PhotosThatCantBeShownGetOneAnswerFromEveryView) {
  const fs::path base(folder.path().toStdString());
  fs::create_directories(base / "photos");
  { std::ofstream(base / "photos" / "notes.jpg") << "readable, but no image"; }
  fixtures::writeTestImage(base / "photos" / "good.jpg", 32, 24, ".jpg");
  Project project;
  // Adds a photo and a 30-frame clip showing it, whether or not its file exists. The order of the
  // calls counts later: notes.jpg is first, at frame 0, and climbs.jpg is assets[2]. The result is
  // a copy, so later additions can't invalidate it.
  const auto add = [&](const char* name, std::optional<std::string> relative = std::nullopt) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = (base / "photos" / name).string();
    asset.fileName = name;
    asset.pixelWidth = 32;
    asset.pixelHeight = 24;
    asset.relativePath = std::move(relative);
    project.assets.push_back(asset);
    project.clips.push_back(Clip{.id = Uuid::random(), .assetID = asset.id, .durationFrames = 30});
    return asset;
  };
  const MediaAsset notes = add("notes.jpg");
  const MediaAsset gone = add("gone.jpg");
  // Surplus ".." steps stop at the file system's root, so this reaches a readable file from a deep
  // folder as well. photos/climbs.jpg itself is never written, so the photo is offline unless the
  // relative path is followed.
  const MediaAsset climbs = add("climbs.jpg", "../../../../../../../../../../../../etc/passwd");
  const MediaAsset good = add("good.jpg");
  ASSERT_TRUE(ProjectCodec::write(project, base / "trip.quorvale"));

  DocumentController controller{RecentProjects(fs::path())};
  MainWindow* window = controller.openFile(base / "trip.quorvale");
  ASSERT_NE(window, nullptr);
  Workspace* workspace = static_cast<DocumentWindowRoot*>(window->centralWidget())->workspace();
  ASSERT_NE(workspace, nullptr);
  // The bin's thumbnail of the file in place is what finds that it doesn't decode.
  ASSERT_TRUE(qt_test::processEventsUntil(
      [&] { return workspace->mediaStatus(notes.id) == MediaStatus::unreadable; }));
  // Offline means no usable file was found; unreadable, as for notes.jpg, means the file is there
  // but doesn't decode.
  EXPECT_EQ(workspace->mediaStatus(gone.id), MediaStatus::offline);
  EXPECT_EQ(workspace->mediaStatus(climbs.id), MediaStatus::offline);
  EXPECT_EQ(workspace->mediaStatus(good.id), MediaStatus::available);
  EXPECT_EQ(workspace->project().assets[2].path, climbs.path);  // not pointed at the system file

  auto* bin = window->findChild<MediaBinPanel*>();
  ASSERT_NE(bin, nullptr);
  for (const MediaAsset& asset : {notes, gone, climbs, good}) {
    SCOPED_TRACE(asset.fileName);
    // The bin joins the two kinds: isOffline is true for the unreadable notes.jpg as well, and
    // false only for good.jpg.
    EXPECT_EQ(bin->model().isOffline(bin->model().rowOf(asset.id)), asset.id != good.id);
  }
  EXPECT_EQ(BinItemPainting::offlineHelp(notes, true),
            QString::fromUtf8("“notes.jpg” isn’t an image Quorvale can read. Right-click to "
                              "relink it."));

  auto* status = window->findChild<StatusBar*>();
  ASSERT_NE(status, nullptr);
  // gone.jpg and climbs.jpg make the 2 offline, notes.jpg the 1 that can't be read. The text may
  // catch up only after some events, so it is polled.
  EXPECT_TRUE(qt_test::processEventsUntil([&] {
    return status->summaryText().contains(
        QStringLiteral("2 images offline  \u00B7  1 image can't be read"));
  })) << status->summaryText().toStdString();

  // The monitor at the unreadable photo's clip: the card of a photo that isn't shown.
  auto* monitor = window->findChild<MonitorCanvasView*>();
  ASSERT_NE(monitor, nullptr);
  workspace->seek(0);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return !monitor->image().isNull(); }));
  // Brought to one known format, so the exact colour compared next doesn't depend on the format
  // the monitor delivers.
  const QImage shown = monitor->image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(42, 42, 46));

  {
    ExportSheet sheet(*workspace);
    QStringList warnings;
    for (QLabel* message : sheet.findChildren<QLabel*>(QStringLiteral("warningMessage")))
      warnings << message->text();
    EXPECT_EQ(warnings, (QStringList{"2 images are offline and will export as placeholders.",
                                     "1 image can't be read and will export as a placeholder."}));
  }
  {
    RelinkSheet sheet(*workspace);
    // This sheet counts both kinds together, 2 offline and 1 unreadable, and lists them in the
    // project's order without good.jpg.
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("relinkTitle"))->text(),
              "3 files can't be found or read");
    QStringList names;
    for (QLabel* name : sheet.findChildren<QLabel*>(QStringLiteral("relinkName")))
      names << name->text();
    EXPECT_EQ(names, (QStringList{"notes.jpg", "gone.jpg", "climbs.jpg"}));
  }

  // A clean stack lets the window close without asking, whatever steps the test has left on it.
  window->undoStack().setClean();
  QPointer<MainWindow> alive(window);
  window->close();
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return alive.isNull(); }));
}

// The names in a folder, sorted; none for a folder not there.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code the iterator doesn't throw for a missing folder but starts at its end, so
  // the loop is skipped.
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets two listings be compared directly.
  std::ranges::sort(names);
  return names;
}

// The sample's pictures take seconds to write. A window closed meanwhile waits for the writer
// as it goes, so nothing of the window's work writes on, or reports, after the window.
TEST_F(DocumentWindowRootTest, AWindowClosedWhileItsSampleIsWrittenTakesTheWorkWithIt) {
  // Set before the sample's folder is asked for, so the sample is written under the temporary
  // folder and not in the user's own data.
  fixtures::EnvironmentOverride data{"XDG_DATA_HOME", folder.path().toStdString().c_str()};
  Preferences::shared().setHasCompletedOnboarding(true);  // no welcome sheet in the way
  const fs::path sample = WelcomeFlow::sampleFolder();
  // Declared outside the block because the callback holds it by reference and it is read after the
  // window has gone.
  bool reported = false;
  {
    // Lives only in this block, so window, root and workspace are all destroyed at its closing
    // brace.
    auto window = std::make_unique<Window>(Project{});
    window->window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->window));
    Workspace* workspace = window->root->workspace();
    ASSERT_NE(workspace, nullptr);
    WelcomeFlow::of(*workspace).openSampleProject([&] { reported = true; });
    // Secures the premise: had the writing already ended, the checks after the block would prove
    // nothing.
    ASSERT_TRUE(WelcomeFlow::of(*workspace).isMakingSample());
    window->root->windowDidDisappear();
    window->window.close();
  }
  // Taken right after the window's destruction. The list may be partial or empty; what counts is
  // that it stays the same. A writer still at work would get 600 ms to add a file, and a report
  // still queued would arrive in that time.
  const std::vector<std::string> left = namesIn(sample);
  qt_test::processEventsFor(std::chrono::milliseconds(600));
  EXPECT_EQ(namesIn(sample), left);
  EXPECT_FALSE(reported);
}

}  // namespace document_window_root_test
}  // namespace quorvale::app
