// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/files/bookmark_key.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Writes `count` small photos "IMG_0001.jpg"… into `folder` (made when missing).
std::vector<fs::path> writePhotos(const fs::path& folder, int count, int width = 16,
                                  int height = 12, int first = 1) {
  fs::create_directories(folder);
  std::vector<fs::path> paths;
  // `first` shifts the numbering: `count` 2 with `first` 10 gives IMG_0010.jpg and IMG_0011.jpg.
  // Two folders written in one test can so hold photos with different names.
  for (int n = first; n < first + count; ++n) {
    paths.push_back(folder / fmt::format("IMG_{:04}.jpg", n));
    fixtures::writeTestImage(paths.back(), width, height, ".jpg");
  }
  return paths;
}

// Imports and waits for the summary.
ImportSummary importNow(Workspace& workspace, std::vector<fs::path> urls,
                        std::optional<std::int64_t> slot = std::nullopt) {
  // Empty means the callback has not run yet. A plain summary could not tell that from an import
  // that brought nothing, whose summary is all zeros.
  std::optional<ImportSummary> summary;
  workspace.importURLs(std::move(urls), slot,
                       [&](const ImportSummary& result) { summary = result; });
  // The result comes through the event loop, so it has to be pumped until the callback has stored
  // one. When it never comes, the expectation fails here and the caller gets an all-zero summary.
  EXPECT_TRUE(processEventsUntil([&] { return summary.has_value(); }));
  return summary.value_or(ImportSummary{});
}

std::string status(const Workspace& workspace) {
  const auto& message = workspace.editor().statusMessage();
  return message ? message->text : std::string{};
}

std::vector<std::string> clipFileNames(const Workspace& workspace) {
  // A clip holds only the ID of its asset, so the names are looked up by ID. A clip whose asset
  // isn't in the bin gives an empty name, which shows up in the comparison.
  std::unordered_map<Uuid, std::string> names;
  for (const MediaAsset& asset : workspace.project().assets) names[asset.id] = asset.fileName;
  std::vector<std::string> out;
  for (const Clip& clip : workspace.project().clips) out.push_back(names[clip.assetID]);
  return out;
}

class WorkspaceImportTest : public ::testing::Test {
 protected:
  // Grants are made with a key of the test's own, outside any sandbox.
  WorkspaceOptions options() {
    WorkspaceOptions options;
    // The grant maker reaches `key` and `outside` through `this`, so the workspace that gets these
    // options must not outlive the test. Each test keeps its workspace as a local, which is gone
    // before these members are.
    options.media.makeGrant = [this](const fs::path& url) {
      return AccessGrant::make(url, key, outside);
    };
    return options;
  }

  ScratchFolder folder;
  // Has to stay below `folder`: members are initialised in the order they are declared, and the
  // key's file lies in that folder.
  BookmarkKey key = BookmarkKey::loadOrCreate(folder / "key").value();
  SimulatedSandbox outside;
};

TEST_F(WorkspaceImportTest, AFolderComesInAsOneStepWithItsClipsSelectionAndMessage) {
  const auto photos = writePhotos(folder / "Shoot", 48, 16, 12);
  const fs::path notes = folder.write("Shoot/notes.txt", "not a photo");
  WorkspaceFixture f({}, options());

  // The folder, and one of its photos once more.
  const ImportSummary summary = importNow(*f.workspace, {folder / "Shoot", photos[4]});

  // The counts are, in order, images added, clips made, images already in the project, files that
  // aren't images, and unreadable files. `photos[4]` is reached twice, through the folder and by
  // itself, which gives the third count of 1; notes.txt gives the fourth.
  EXPECT_EQ(summary, (ImportSummary{48, 48, 1, 1, 0}));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 48 Images"});
  EXPECT_EQ(f.workspace->project().assets.size(), 48u);
  EXPECT_EQ(f.workspace->project().clips.size(), 48u);
  EXPECT_EQ(f.workspace->editor().binSelection().size(), 48u);
  EXPECT_EQ(status(*f.workspace), "Imported 48 images · 1 already in the project · 1 not images");
  EXPECT_EQ(clipFileNames(*f.workspace).front(), "IMG_0001.jpg");
  EXPECT_EQ(clipFileNames(*f.workspace).back(), "IMG_0048.jpg");
  EXPECT_FALSE(f.workspace->editor().importProgress());
  EXPECT_FALSE(f.workspace->project().grants.empty());

  // One undo has to take away the photos, the clips and the bin's selection together, and one redo
  // has to bring back the photos and clips. Two steps behind one import would fail here.
  f.document.undo();
  EXPECT_TRUE(f.workspace->project().assets.empty());
  EXPECT_TRUE(f.workspace->project().clips.empty());
  EXPECT_TRUE(f.workspace->editor().binSelection().empty());
  f.document.redo();
  EXPECT_EQ(f.workspace->project().assets.size(), 48u);
  EXPECT_EQ(f.workspace->project().clips.size(), 48u);
}

TEST_F(WorkspaceImportTest, WithoutTimelineImportsOnlyADropOnTheTimelineMakesClipsAtItsSlot) {
  const auto first = writePhotos(folder / "A", 2);
  const auto second = writePhotos(folder / "B", 2, 16, 12, 10);
  WorkspaceFixture f(testing::timeline(3), options());
  f.preferences.setAddImportsToTimeline(false);

  // Without a slot the preference decides: two images and no clips, and the timeline keeps the
  // three it had.
  EXPECT_EQ(importNow(*f.workspace, {folder / "A"}), (ImportSummary{2, 0, 0, 0, 0}));
  EXPECT_EQ(f.workspace->project().clips.size(), 3u);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 2 Images"});

  // A slot makes clips even with the preference off. The photos are handed over in reverse, yet
  // IMG_0010 comes before IMG_0011, and slot 1 puts both between the clips of photo 0 and photo 1.
  EXPECT_EQ(importNow(*f.workspace, {second[1], second[0]}, 1), (ImportSummary{2, 2, 0, 0, 0}));
  EXPECT_EQ(clipFileNames(*f.workspace),
            (std::vector<std::string>{"photo 0.jpg", "IMG_0010.jpg", "IMG_0011.jpg", "photo 1.jpg",
                                      "photo 2.jpg"}));
}

TEST_F(WorkspaceImportTest, ImagesAlreadyInTheProjectAddNothingOrOnlyClipsWhenDropped) {
  const auto photos = writePhotos(folder / "Shoot", 12);
  WorkspaceFixture f({}, options());
  importNow(*f.workspace, {folder / "Shoot"});
  ASSERT_EQ(f.undo.count(), 1);

  EXPECT_EQ(importNow(*f.workspace, {folder / "Shoot"}), (ImportSummary{0, 0, 12, 0, 0}));
  EXPECT_EQ(status(*f.workspace),
            "Those images are already in the project — find them in the Media bin.");
  EXPECT_EQ(f.workspace->editor().statusMessage()->kind, StatusMessage::Kind::warning);
  // An import that changes nothing leaves no step, so the count is still that of the first import.
  EXPECT_EQ(f.undo.count(), 1);

  // Dropped on the timeline in any order, they become clips in natural order at the slot.
  EXPECT_EQ(importNow(*f.workspace, {photos[10], photos[1], photos[9]}, 0),
            (ImportSummary{0, 3, 3, 0, 0}));
  // No image was added, only clips, so the step and the message speak of clips instead of an
  // import.
  EXPECT_EQ(f.steps().back(), "Add 3 Clips");
  EXPECT_EQ(status(*f.workspace), "Added 3 clips");
  // `photos` counts from 0 and the names from 1: the dropped 10, 1 and 9 are IMG_0011, IMG_0002
  // and IMG_0010, and they land as 2, 10, 11. The twelve clips of the first import come after
  // them, so just the first three names are compared.
  const auto names = clipFileNames(*f.workspace);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"IMG_0002.jpg", "IMG_0010.jpg", "IMG_0011.jpg"}));
  // An import selects the photos it adds to the bin; this drop added none, so nothing is selected
  // there.
  EXPECT_TRUE(f.workspace->editor().binSelection().empty());

  importNow(*f.workspace, {photos[0]}, 0);
  EXPECT_EQ(f.steps().back(), "Add Clip");
  EXPECT_EQ(status(*f.workspace), "Added 1 clip");
}

TEST_F(WorkspaceImportTest, NothingImportableWarnsAndAnEmptyListDoesNothingAtAll) {
  folder.write("Docs/a.txt", "text");
  folder.write("Docs/fake.jpg", "a text file named like a photo");
  WorkspaceFixture f({}, options());
  // Connected before the first import, so that even a start of progress for the empty list would
  // be counted.
  QSignalSpy progress(&f.workspace->editor(), &EditorState::importProgressChanged);

  // The callback runs for an empty list too, with a summary of zeros; `importNow` would fail its
  // wait otherwise.
  EXPECT_EQ(importNow(*f.workspace, {}), ImportSummary{});
  EXPECT_EQ(progress.count(), 0);
  EXPECT_FALSE(f.workspace->editor().statusMessage());

  const ImportSummary summary = importNow(*f.workspace, {folder / "Docs", folder / "vanished.jpg"});
  // a.txt and the file that doesn't exist make up the 2 that are not images. fake.jpg has a
  // photo's extension but can't be read as one, so it is the 1 unreadable file and the only one
  // listed by name.
  EXPECT_EQ(summary, (ImportSummary{0, 0, 0, 2, 1, 0, {"fake.jpg"}}));
  EXPECT_EQ(status(*f.workspace),
            "No image could be read: fake.jpg. Quorvale imports JPEG, PNG, HEIC, TIFF, WebP and "
            "RAW photos.");
  EXPECT_EQ(f.undo.count(), 0);

  // With no unreadable file to name, the message takes its other wording.
  importNow(*f.workspace, {folder / "Docs" / "a.txt"});
  EXPECT_EQ(status(*f.workspace),
            "No images found there. Quorvale imports JPEG, PNG, HEIC, TIFF, WebP and RAW "
            "photos.");
}

// A file the importer couldn't read is named in the import's message, which stays until
// another message takes its place, so it can be read again; alone, it is named too.
TEST_F(WorkspaceImportTest, TheFilesThatCouldNotBeReadAreNamedInAMessageThatStays) {
  writePhotos(folder / "Trip", 1);
  folder.write("Trip/notes.jpg", "a text file named like a photo");
  folder.write("Alone/notes.jpg", "a text file named like a photo");
  struct Case {
    fs::path imported;
    std::string message;
  };
  const std::vector<Case> cases{
      {folder / "Trip", "Imported 1 image · 1 unreadable: notes.jpg"},
      {folder / "Alone",
       "No image could be read: notes.jpg. Quorvale imports JPEG, PNG, HEIC, TIFF, WebP and RAW "
       "photos."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imported.string());
    // A new workspace for each case, so that neither the bin nor the message of the case before
    // can affect this one.
    WorkspaceFixture f({}, options());
    importNow(*f.workspace, {c.imported});
    EXPECT_EQ(status(*f.workspace), c.message);
    ASSERT_TRUE(f.workspace->editor().statusMessage());
    EXPECT_EQ(f.workspace->editor().statusMessage()->kind, StatusMessage::Kind::warning);
    // The first case did import a photo, yet its message is a lasting warning as well: one
    // unreadable file is enough.
    EXPECT_TRUE(f.workspace->editor().statusMessage()->lasting);
  }
}

// A photo cut short reads as a whole one until its picture is decoded, after the import: the
// import's message, while it is shown, then counts it as one that can't be read.
TEST_F(WorkspaceImportTest, PhotosFoundDamagedAfterTheImportAreToldInItsMessage) {
  const auto photos = writePhotos(folder / "Card", 2);
  const fs::path cut = folder / "Card" / "IMG_0003.jpg";
  fixtures::writeCutShortJpeg(cut);
  WorkspaceFixture f({}, options());
  Workspace& w = *f.workspace;
  // The cut photo counts as imported and gets its clip like the two whole ones; nothing is
  // unreadable at this point.
  EXPECT_EQ(importNow(w, {folder / "Card"}), (ImportSummary{3, 3, 0, 0, 0}));
  EXPECT_EQ(status(w), "Imported 3 images");

  // `fs::canonical` resolves links in the path, so the reported path doesn't depend on how the
  // scratch folder is reached. It needs the file to exist, which is why the photos are written
  // first.
  testing::noteDamaged(w, fs::canonical(cut).string());
  EXPECT_EQ(status(w), "Imported 3 images · 1 can't be read");
  EXPECT_EQ(w.editor().statusMessage()->kind, StatusMessage::Kind::warning);
  // This photo is whole on disk. The message goes by what is reported, not by reading the file
  // again, so the count rises from 1 to 2.
  testing::noteDamaged(w, fs::canonical(photos[0]).string());
  EXPECT_EQ(status(w), "Imported 3 images · 2 can't be read");

  // Once another message has taken its place, the import's is not brought back.
  w.showStatus("Something else", StatusMessage::Kind::info);
  // A third report for the same import, which would have made the count 3 had its message still
  // been shown.
  testing::noteDamaged(w, fs::canonical(photos[1]).string());
  EXPECT_EQ(status(w), "Something else");
}

TEST(ImportSummary, TheMessageListsOnlyCountsAboveZero) {
  const struct {
    ImportSummary summary;
    const char* message;
  } cases[] = {
      {{1, 1, 0, 0, 0}, "Imported 1 image"},
      {{0, 0, 0, 0, 0}, "Imported 0 images"},
      {{12, 12, 3, 1, 0}, "Imported 12 images · 3 already in the project · 1 not images"},
      {{2, 0, 0, 0, 5}, "Imported 2 images · 5 unreadable"},
      {{3, 0, 1, 0, 0, 2}, "Imported 3 images · 1 already in the project · 2 can't be read"},
  };
  // The second count, the clips, never shows in the text: the cases with 0 clips read like those
  // with as many clips as images. The zero images of the second case are the one zero that is
  // written out.
  for (const auto& c : cases) EXPECT_EQ(c.summary.message(), c.message);

  const struct {
    std::vector<std::string> names;
    const char* list;
  } named[] = {
      {{"a.jpg"}, "a.jpg"},
      {{"a.jpg", "b.jpg"}, "a.jpg and b.jpg"},
      {{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "a.jpg, b.jpg, c.jpg and d.jpg"},
      {{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}, "a.jpg, b.jpg, c.jpg and 2 more"},
  };
  // Up to four names are listed in full. With five, three are kept and the rest is counted, so a,
  // b, c, d, e ends in "and 2 more".
  for (const auto& n : named) {
    // The cast is needed because braces don't allow the narrowing from `size_t` to a signed count.
    // The unreadable count is kept equal to the number of names, as the message prints both.
    ImportSummary summary{1, 1, 0, 0, static_cast<std::int64_t>(n.names.size()), 0, n.names};
    EXPECT_EQ(summary.failedList(), n.list);
    EXPECT_EQ(summary.message(),
              fmt::format("Imported 1 image · {} unreadable: {}", n.names.size(), n.list));
  }
  // The second argument is how many of the unreadable files may not be read, here both of them.
  // They add the sentence about permissions to the usual message.
  EXPECT_EQ(unreadableFilesWarning({3, 3, 0, 0, 2}, 2),
            "Imported 3 images · 2 unreadable. Quorvale isn't allowed to read 2 of the files "
            "chosen: check their permissions, then import them again.");
}

// An importer that waits at a latch on its first call.
struct HeldImporter {
  // Guards `released` and `calls`: the importer waits on a worker while the test calls `release`
  // from its own thread.
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
  int calls = 0;

  // The returned function keeps `this`, so the latch has to outlive the workspace that uses it.
  // The tests declare it before their WorkspaceFixture, which is then destroyed first.
  MediaWorkOptions::ImportImages function() {
    return [this](auto urls, auto existing, Date date, std::int64_t limit, const auto& progress,
                  FileAccess& registry) {
      {
        std::unique_lock lock(mutex);
        // Only the first call waits; later ones go straight on. Waiting gives the mutex up, so
        // `release` can take it, and the condition covers both a spurious wake-up and a release
        // that came before the call.
        if (calls++ == 0) wake.wait(lock, [&] { return released; });
      }
      // The real import runs after the lock is gone, so the latch holds back just the start and
      // not the reading.
      return MediaImporter::importImages(urls, existing, date, limit, progress, registry);
    };
  }
  void release() {
    {
      // The flag is set under the mutex so that it can't change between the waiting thread's check
      // and its sleep. The wake-up would be lost there and the importer would wait for ever.
      const std::lock_guard lock(mutex);
      released = true;
    }
    wake.notify_all();
  }
};

TEST_F(WorkspaceImportTest, RequestsWhileOneRunsAreImportedOneAfterTheOtherInOrder) {
  // Three, two and one photos give each import a step name of its own, and the numbering from 1,
  // 10 and 20 keeps their file names apart.
  writePhotos(folder / "A", 3);
  writePhotos(folder / "B", 2, 16, 12, 10);
  writePhotos(folder / "C", 1, 16, 12, 20);
  HeldImporter held;
  WorkspaceOptions heldOptions = options();
  heldOptions.media.importImages = held.function();
  WorkspaceFixture f({}, heldOptions);
  // Keeps the editor's progress at each change, so that the whole course can be checked after the
  // imports are over.
  std::vector<std::optional<ImportProgress>> seen;
  QObject::connect(&f.workspace->editor(), &EditorState::importProgressChanged,
                   [&] { seen.push_back(f.workspace->editor().importProgress()); });

  std::vector<int> finished;
  for (int i = 0; i < 3; ++i)
    f.workspace->importURLs({folder / std::string(1, char('A' + i))}, std::nullopt,
                            [&finished, i](const ImportSummary&) { finished.push_back(i); });
  // Gives the second and third request time to overtake the held first one, should they not wait
  // for it.
  qt_test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(finished.empty());
  EXPECT_TRUE(f.workspace->isImporting());
  held.release();
  ASSERT_TRUE(processEventsUntil([&] { return finished.size() == 3; }));

  EXPECT_EQ(finished, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(f.steps(),
            (std::vector<std::string>{"Import 3 Images", "Import 2 Images", "Import Image"}));
  EXPECT_FALSE(f.workspace->isImporting());
  // Each import starts at (0, 0) and ends with no progress; nothing comes after the end.
  const auto starts = std::count(seen.begin(), seen.end(), ImportProgress{0, 0});
  EXPECT_EQ(starts, 3);
  // Has to stop the test when nothing was recorded, since `back` on an empty vector is undefined.
  ASSERT_FALSE(seen.empty());
  EXPECT_FALSE(seen.back().has_value());
  // A little more time for a progress report that comes late; the last value must still be none.
  qt_test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(seen.back().has_value());
}

TEST_F(WorkspaceImportTest, ClosingTellsWaitingImportsNothingCameAndDropsTheRunningOne) {
  writePhotos(folder / "A", 2);
  HeldImporter held;
  WorkspaceOptions heldOptions = options();
  heldOptions.media.importImages = held.function();
  WorkspaceFixture f({}, heldOptions);
  std::vector<ImportSummary> summaries;
  for (int i = 0; i < 2; ++i)
    f.workspace->importURLs({folder / "A"}, std::nullopt,
                            [&](const ImportSummary& summary) { summaries.push_back(summary); });
  // The event loop isn't run between closing and the check below, so both callbacks have to be
  // called before `close` returns. The first import is still held inside the importer and the
  // second hasn't started.
  f.workspace->close();
  EXPECT_EQ(summaries, (std::vector<ImportSummary>(2, ImportSummary{})));
  // Lets the held importer return with two photos after the window has closed. They must not reach
  // the document, and no callback may run a second time.
  held.release();
  qt_test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(f.document.project().assets.empty());
  EXPECT_EQ(summaries.size(), 2u);
}

// The bin changes while the importer reads: the import is added to the bin as it is when the
// import returns, not as it was when it started. A removed photo stays removed, and a photo
// the bin gained meanwhile is not added a second time.
TEST_F(WorkspaceImportTest, AnImportIsAddedToTheBinAsItIsWhenItReturns) {
  const std::vector<fs::path> photos = writePhotos(folder / "A", 2);
  struct Case {
    const char* meanwhile;
    std::function<void(Project&)> edit;
    std::vector<std::string> binAfter;
  };
  const Case cases[] = {
      {"the first photo of the bin removed",
       [](Project& project) {
         // The photos are taken out as a plain vector, changed there and assigned back as a whole.
         auto assets = project.assets.toVector();
         assets.erase(assets.begin());
         project.assets.assign(std::move(assets));
       },
       {"photo1.jpg", "IMG_0001.jpg", "IMG_0002.jpg"}},
      {"one of the imported photos added",
       [&](Project& project) {
         // A different asset for the same file: it starts as a photo that the bin doesn't have and
         // is then pointed at the second imported one.
         MediaAsset asset = testing::numberedPhoto(7);
         asset.path = photos[1].string();
         asset.fileName = "IMG_0002.jpg";
         project.assets.push_back(asset);
       },
       {"photo0.jpg", "photo1.jpg", "IMG_0002.jpg", "IMG_0001.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    Project project;
    for (int i = 0; i < 2; ++i) {
      MediaAsset asset = testing::numberedPhoto(i);
      asset.path = (folder / fmt::format("photo{}.jpg", i)).string();
      asset.fileName = fmt::format("photo{}.jpg", i);
      project.assets.push_back(asset);
    }
    // A new latch for each case, because one latch holds back only its first call.
    HeldImporter held;
    WorkspaceOptions heldOptions = options();
    heldOptions.media.importImages = held.function();
    WorkspaceFixture f(project, heldOptions);
    // Keeps the imports off the timeline, so the cases are about the bin alone.
    f.preferences.setAddImportsToTimeline(false);
    std::optional<ImportSummary> summary;
    f.workspace->importURLs({folder / "A"}, std::nullopt,
                            [&](const ImportSummary& result) { summary = result; });
    // Time for the import to start with the bin as it is now. Without it the edit could come
    // first, and the import would see the changed bin from the beginning.
    qt_test::processEventsFor(std::chrono::milliseconds(20));
    f.workspace->apply(QStringLiteral("Meanwhile"), c.edit);
    held.release();
    ASSERT_TRUE(processEventsUntil([&] { return summary.has_value(); }));
    std::vector<std::string> bin;
    for (const MediaAsset& asset : f.workspace->project().assets) bin.push_back(asset.fileName);
    // In the second case the edit has put IMG_0002 behind the two old photos, and the import then
    // adds only IMG_0001, so the two stand in reverse. In the first case both imported photos
    // follow the one that is left.
    EXPECT_EQ(bin, c.binAfter);
  }
}

TEST_F(WorkspaceImportTest, AnImportReturningDuringAGestureIsItsOwnStepAfterIt) {
  writePhotos(folder / "A", 2);
  HeldImporter held;
  WorkspaceOptions heldOptions = options();
  heldOptions.media.importImages = held.function();
  WorkspaceFixture f(testing::timeline(2), heldOptions);
  bool done = false;
  f.workspace->importURLs({folder / "A"}, std::nullopt, [&](const ImportSummary&) { done = true; });
  f.workspace->beginTrim();
  f.workspace->trimClip(testing::clipID(0), 9);
  held.release();
  qt_test::processEventsFor(std::chrono::milliseconds(100));
  // The importer has returned, but the trim is still open, so the result waits and its callback
  // hasn't run.
  EXPECT_FALSE(done);
  f.workspace->cancelTrim();
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_EQ(f.workspace->project().assets.size(), 4u);
  // Cancelling puts back the 3 frames that the trim had changed to 9. The import was not applied
  // inside the trim, so cancelling doesn't take the new photos away, and the trim leaves no step
  // of its own.
  EXPECT_EQ(f.workspace->project().clips[0].durationFrames, 3);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 2 Images"});
}

TEST_F(WorkspaceImportTest, TheFirstPhotosOfAProjectOfferTheirShapeOnce) {
  // The offer is never larger than the photos, so they are full size.
  const auto wide = writePhotos(folder / "Wide", 1, 1920, 1080);
  // 1920 × 1100 is 1.745 to 1 against 1.778 for 16:9, about 1.8 % less.
  const auto near = writePhotos(folder / "Near", 1, 1920, 1100, 5);  // within 3 % of 16:9
  const auto classic = writePhotos(folder / "Classic", 2, 2048, 1536, 10);
  // 2048 × 1536 scaled by 0.9375, which keeps its 4:3 shape.
  const PixelSize offered{1920, 1440};

  {
    WorkspaceFixture f({}, options());
    importNow(*f.workspace, {classic[0]});
    ASSERT_TRUE(f.workspace->editor().matchSuggestion());
    EXPECT_EQ(f.workspace->editor().matchSuggestion()->suggestedCanvas, offered);
    // Clears the offer without dismissing it, so that it may be made again further down.
    f.workspace->editor().setMatchSuggestion(std::nullopt);
    importNow(*f.workspace, {classic[1]});  // the project had photos
    EXPECT_FALSE(f.workspace->editor().matchSuggestion());
    // Two undos, one for each import, leave the project without photos, so the next import brings
    // its first ones again.
    f.document.undo();
    f.document.undo();
    importNow(*f.workspace, {classic[0]});
    EXPECT_TRUE(f.workspace->editor().matchSuggestion());
    // Unlike clearing the offer above, dismissing it holds for later imports, even when the
    // project is empty again.
    f.workspace->dismissMatchSuggestion();
    f.document.undo();
    importNow(*f.workspace, {classic[0]});
    EXPECT_FALSE(f.workspace->editor().matchSuggestion());  // dismissed in this window
  }
  for (const fs::path& photo : {wide[0], near[0]}) {
    // Each photo gets its own workspace, as only the first photos of a project can bring an offer.
    WorkspaceFixture f({}, options());
    importNow(*f.workspace, {photo});
    EXPECT_FALSE(f.workspace->editor().matchSuggestion()) << photo;
  }
}

TEST_F(WorkspaceImportTest, TakingTheOfferResizesTheCanvasAsOneStep) {
  const auto classic = writePhotos(folder / "Classic", 1, 2048, 1536);
  WorkspaceFixture f({}, options());
  importNow(*f.workspace, {classic[0]});
  f.workspace->acceptMatchSuggestion();
  EXPECT_EQ(f.workspace->sequence().size(), (PixelSize{1920, 1440}));
  EXPECT_EQ(f.steps().back(), "Match Sequence to Images");
  EXPECT_TRUE(f.workspace->editor().sequenceSizeChosen());
  EXPECT_FALSE(f.workspace->editor().matchSuggestion());
}

TEST_F(WorkspaceImportTest, GrantsThatMakeHiddenMediaReadableAreAdoptedAsOneStep) {
  const auto photos = writePhotos(folder / "Shoot", 3);
  const fs::path song = folder / "Shoot" / "song.wav";
  fixtures::writeWav(song, 44100, 2, fixtures::sine(44100, 2, 44100, 440, 0.2));
  const fs::path keyFile = folder / "key";
  // Only what lies in Container can be read in this sandbox, so the photos and the song in Shoot
  // start out hidden.
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  // Uses the key file that `key` was loaded from, so the grants made with `key` further down are
  // valid here. The registry is declared before the workspace because the options hold a bare
  // pointer to it.
  FileAccess registry(sandbox, keyFile);

  Project project;
  std::vector<MediaAsset> assets;
  for (const fs::path& photo : photos) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = photo.string();
    asset.fileName = photo.filename().string();
    assets.push_back(asset);
  }
  project.assets.assign(assets);
  project.soundtrack = Soundtrack{};
  project.soundtrack->path = song.string();
  project.soundtrack->durationSeconds = 1.0;

  WorkspaceOptions sandboxed = options();
  sandboxed.registry = &registry;
  // The soundtrack has its own registry setting. Both point to the same registry, so one adopted
  // grant opens the song as well as the photos.
  sandboxed.playback.soundtrack.registry = &registry;
  WorkspaceFixture f(project, sandboxed);
  ASSERT_EQ(f.workspace->missingAssetIDs().size(), 3u);

  // One grant for the folder covers the three photos and the song. It is made with `outside`, as
  // the sandbox under test can't read the folder yet.
  const auto grant = AccessGrant::make(folder / "Shoot", key, outside);
  ASSERT_TRUE(grant);
  // An empty list changes nothing and returns false; the steps checked below show that it leaves
  // none either.
  EXPECT_FALSE(f.workspace->adoptAccessGrants({}));
  EXPECT_TRUE(f.workspace->adoptAccessGrants({*grant}));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Allow Access to Media"});
  EXPECT_EQ(status(*f.workspace), "3 images are readable again");
  EXPECT_TRUE(f.workspace->missingAssetIDs().empty());
  // The photos count as readable at once, while the soundtrack's player appears only after some
  // turns of the event loop.
  EXPECT_TRUE(processEventsUntil([&] { return f.workspace->playback().soundtrack().hasPlayer(); }));
  // Nothing hidden any more: nothing to adopt.
  EXPECT_FALSE(f.workspace->adoptAccessGrants({*grant}));
}

}  // namespace
}  // namespace quorvale::app
