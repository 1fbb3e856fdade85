// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QWidget>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/files/bookmark_key.hpp"

namespace quorvale::app {
namespace workspace_relink_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Returns an empty string when no message is shown, so a test that expects text fails on the
// comparison instead of reading an empty optional.
std::string status(const Workspace& workspace) {
  const auto& message = workspace.editor().statusMessage();
  return message ? message->text : std::string{};
}

// Three photos and a watermark image that lived in "Old" and now lie in "New".
class WorkspaceRelinkTest : public ::testing::Test {
 protected:
  // Writes the four files only under "New" while the project records their paths under "Old", a
  // folder the fixture doesn't create, so each photo and the watermark start offline.
  WorkspaceRelinkTest() {
    fs::create_directories(folder / "New");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "mark.png"}) {
      fixtures::writeTestImage(folder / "New" / name, 16, 12, fs::path(name).extension().string());
      MediaAsset asset;
      asset.id = Uuid::random();
      asset.path = (folder / "Old" / name).string();
      asset.fileName = name;
      // The watermark gets a file but no asset. It reaches the project only through the overlay,
      // which is why tests expect 3 missing assets but count 4 offline files in a folder search.
      if (fs::path(name).extension() == ".jpg") assets.push_back(asset);
    }
    project.assets.assign(assets);
    // One clip per asset in the same order, so clips[i] shows assets[i]. The ids are random, and
    // tests must take them from these members.
    for (const MediaAsset& asset : assets)
      project.clips.push_back(Clip{.id = Uuid::random(), .assetID = asset.id, .durationFrames = 3});
    project.overlay.watermark = Watermark{};
    project.overlay.watermark->imagePath = (folder / "Old" / "mark.png").string();
  }

  WorkspaceOptions options() {
    WorkspaceOptions options;
    // The grant callback reads the fixture's key and sandbox through this, so the options must not
    // be used beyond the fixture's life. The tests keep their workspaces local to the test body,
    // which ends first.
    options.media.makeGrant = [this](const fs::path& url) {
      return AccessGrant::make(url, key, outside);
    };
    return options;
  }

  // Waits until the relink in flight has been applied.
  static void settle(Workspace& workspace) {
    // The relink finishes through the event loop, so steps, status and paths can be checked only
    // after this wait. A timeout is recorded as a failure and the test still goes on to its other
    // checks.
    EXPECT_TRUE(processEventsUntil([&] { return !workspace.isRelinking(); }));
  }

  // Must stay above key: members are initialised in declaration order, and the key file is created
  // inside this folder.
  ScratchFolder folder;
  BookmarkKey key = BookmarkKey::loadOrCreate(folder / "key").value();
  SimulatedSandbox outside;
  std::vector<MediaAsset> assets;
  Project project;
};

TEST_F(WorkspaceRelinkTest, LocatingOnePhotoBringsBackItsNeighboursAsOneStep) {
  WorkspaceFixture f(project, options());
  // The offline watermark is not among these three; it is reported separately through
  // missingWatermarkPath().
  ASSERT_EQ(f.workspace->offlineAssets().size(), 3u);
  EXPECT_EQ(f.workspace->offlineClipCount(), 3);

  QFileDialog* panel = f.workspace->presentLocatePanel(assets[0].id);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Locate “a.jpg”");
  // Emitting the panel's signal stands in for the user's choice, so the test runs the connected
  // handler without driving the dialog.
  emit panel->fileSelected(QString::fromStdString((folder / "New" / "a.jpg").string()));
  EXPECT_TRUE(f.workspace->isRelinking());
  settle(*f.workspace);

  // Only a.jpg was chosen; b.jpg and c.jpg were found beside it. The step counts all three photos,
  // while the message names the chosen one and counts the 2 others.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Relink 3 Images"});
  EXPECT_EQ(status(*f.workspace), "Relinked “a.jpg” and 2 more from the same folder");
  EXPECT_TRUE(f.workspace->missingAssetIDs().empty());
  EXPECT_EQ(f.workspace->project().assets[1].path, (folder / "New" / "b.jpg").string());
  // Relinking changes the path but keeps the id, so clips that refer to the asset by assetID still
  // find it.
  EXPECT_EQ(f.workspace->project().assets[0].id, assets[0].id);

  // A single undo must take the three photos offline together, which shows that the neighbours did
  // not get steps of their own.
  f.document.undo();
  EXPECT_EQ(f.workspace->missingAssetIDs().size(), 3u);
  f.document.redo();
  EXPECT_TRUE(f.workspace->missingAssetIDs().empty());
}

TEST_F(WorkspaceRelinkTest, LocatingATextFileWarnsAndStoresNothing) {
  // The name ends in .jpg but the content is text, so the extension alone can't decide the
  // outcome. The real photos lie in the same folder, and a rejected choice must not relink them as
  // neighbours either.
  const fs::path text = folder.write("New/notes.jpg", "not a photo");
  WorkspaceFixture f(project, options());
  QFileDialog* panel = f.workspace->presentLocatePanel(assets[0].id);
  emit panel->fileSelected(QString::fromStdString(text.string()));
  settle(*f.workspace);
  EXPECT_EQ(status(*f.workspace),
            "“notes.jpg” isn't an image Quorvale can read. Choose a JPEG, PNG, HEIC, TIFF or RAW "
            "file.");
  EXPECT_EQ(f.undo.count(), 0);
  EXPECT_EQ(f.workspace->missingAssetIDs().size(), 3u);
}

TEST_F(WorkspaceRelinkTest, AFolderSearchNamesItsStepAndMessageByWhatItFound) {
  // Each case starts with 4 files offline: three photos and the watermark. The message counts
  // files, the step counts photos. In the first case 2 photos and the watermark are found, giving
  // "2 Images" in the step, but 3 files relinked and 1 still offline in the message.
  const struct {
    std::vector<const char*> present;  // what the folder searched holds
    const char* step;                  // nothing when no step
    const char* message;
  } cases[] = {
      {{"a.jpg", "b.jpg", "mark.png"}, "Relink 2 Images", "Relinked 3 files; 1 still offline"},
      {{"mark.png"}, "Relink Watermark Image", "Relinked 1 file; 3 still offline"},
      {{"b.jpg"}, "Relink Image", "Relinked 1 file; 3 still offline"},
      {{},
       nullptr,
       "Nothing offline was found in “Search”. Try the folder the files were moved to, "
       "or Locate… one file."},
  };
  for (const auto& c : cases) {
    // Emptied for each case, since files copied for an earlier one would otherwise be found again.
    // The workspace is also rebuilt from the unchanged project, so nothing relinked before carries
    // over.
    fs::remove_all(folder / "Search");
    fs::create_directories(folder / "Search");
    for (const char* name : c.present)
      fs::copy_file(folder / "New" / name, folder / "Search" / name);
    WorkspaceFixture f(project, options());
    QFileDialog* panel = f.workspace->presentSearchFolderPanel();
    emit panel->fileSelected(QString::fromStdString((folder / "Search").string()));
    settle(*f.workspace);
    // A null step means an empty undo list, and the test for it comes first because a std::string
    // can't be built from a null pointer.
    EXPECT_EQ(f.steps(), c.step ? std::vector<std::string>{c.step} : std::vector<std::string>{})
        << c.message;
    EXPECT_EQ(status(*f.workspace), c.message);
  }
}

TEST_F(WorkspaceRelinkTest, OnlyTheOfflineWatermarkCanBeLocatedAndIsOneStep) {
  WorkspaceFixture f(project, options());
  QFileDialog* panel = f.workspace->presentWatermarkLocatePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Locate “mark.png”");
  emit panel->fileSelected(QString::fromStdString((folder / "New" / "mark.png").string()));
  settle(*f.workspace);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Relink Watermark Image"});
  EXPECT_EQ(status(*f.workspace), "Relinked the watermark image");
  EXPECT_FALSE(f.workspace->missingWatermarkPath());
  // With the watermark found there is nothing left to locate, so asking again gives no panel;
  // callers must expect null.
  EXPECT_EQ(f.workspace->presentWatermarkLocatePanel(), nullptr);
}

TEST_F(WorkspaceRelinkTest, AnEditDuringAHeldSearchSurvivesAndARemovedPhotoStaysRemoved) {
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
  WorkspaceOptions held = options();
  // Holds the search until the test releases it, so both edits below are made before anything is
  // looked up. This relies on the search running off the test's thread; on that thread the wait
  // would block before the edits were reached.
  held.media.searchFolder = [&](Project& p, const fs::path& where, FileAccess& files) {
    std::unique_lock lock(mutex);
    // The predicate lets the wait end at once if the release came first, and sends it back to
    // sleep after a spurious wake-up.
    wake.wait(lock, [&] { return released; });
    return MediaRelinker::relinkInFolder(p, where, files);
  };
  WorkspaceFixture f(project, held);
  bool done = false;
  f.workspace->relinkBySearchingFolder(folder / "New", [&](const RelinkReport&) { done = true; });
  f.workspace->setDuration(9, {project.clips[0].id});
  f.workspace->removeAssets({assets[2].id});
  {
    // The flag is set under the mutex so the change can't slip in between the search's check and
    // its sleep. The scope ends before the notify, leaving the mutex free for the woken thread.
    const std::lock_guard lock(mutex);
    released = true;
  }
  wake.notify_all();
  ASSERT_TRUE(processEventsUntil([&] { return done; }));

  const Project& now = f.workspace->project();
  // The clip keeps the new length of 9 rather than the 3 it had when the search began, so the
  // result is merged into the current project and doesn't replace it. The same merge leaves the
  // removed third photo out, hence 2 assets.
  EXPECT_EQ(now.clips[0].durationFrames, 9);
  EXPECT_EQ(now.assets.size(), 2u);
  EXPECT_EQ(now.assets[0].path, (folder / "New" / "a.jpg").string());
  EXPECT_EQ(f.steps().back(), "Relink 3 Images");  // what the search relinked, by its count
  EXPECT_TRUE(f.workspace->missingAssetIDs().empty());
}

TEST_F(WorkspaceRelinkTest, ThePanelsOpenOnTheSheetTheWindowShows) {
  WorkspaceFixture f(project, options());
  QWidget window;
  window.show();
  // The registry ties the workspace to its window, which is what lets the panel find a parent.
  WorkspaceRegistry::shared().registerWindow(f.workspace.get(), &window);
  QFileDialog* onWindow = f.workspace->presentSearchFolderPanel();
  EXPECT_EQ(onWindow->parentWidget(), &window);
  EXPECT_EQ(onWindow->windowModality(), Qt::WindowModal);
  // Closes this panel before the sheet is presented, so the second panel's parent depends on the
  // sheet alone.
  onWindow->reject();

  auto* sheet = new QDialog;
  SheetHost::forWindow(&window).present(sheet);
  QFileDialog* onSheet = f.workspace->presentSearchFolderPanel();
  EXPECT_EQ(onSheet->parentWidget(), sheet);
  onSheet->reject();
  // The shared registry outlives this test and was given pointers to local objects, so the entry
  // must go before they are destroyed.
  WorkspaceRegistry::shared().remove(f.workspace.get());
}

}  // namespace workspace_relink_test
}  // namespace quorvale::app
