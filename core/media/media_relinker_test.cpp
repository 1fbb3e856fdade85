/*
 * Exercises how a project's photo and watermark paths are repaired after files move, using real
 * files in a scratch folder. The fixture's tests write small images or plain text, build a Project
 * whose assets point at old locations, call MediaRelinker and look at the project afterwards.
 * Relinking edits the project in place, so several tests keep a copy from before the call to prove
 * that the other assets stayed identical. The purely textual path cases and the report type need
 * no files and run without the fixture.
 */
#include "core/media/media_relinker.hpp"

#include <gtest/gtest.h>

#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace media_relinker_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using fixtures::writeTestImage;

// The 1 × 1 size matches none of the images written here, so a relink that refreshes the metadata
// shows up in pixelSize. No file has to exist at the path.
MediaAsset assetAt(const fs::path& path, std::int64_t size = 0) {
  MediaAsset asset;
  asset.id = Uuid::random();
  asset.path = path.string();
  asset.fileName = path.filename().string();
  asset.fileSize = size;
  asset.pixelWidth = 1;
  asset.pixelHeight = 1;
  return asset;
}

class MediaRelinkerTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // Has to stay below folder: members are built in declaration order, and this initialiser already
  // uses the folder's path.
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};

  fs::path photo(const std::string& name, int width = 12, int height = 8) {
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    writeTestImage(path, width, height, ".jpg");
    return path;
  }

  std::string at(const std::string& name) const { return (folder / name).string(); }
};

// The base is a folder, so each `..` leaves one of its components: from /Users/x two steps reach
// the root, and Volumes/Disk/a.jpg follows. A trailing slash on the folder adds no component.
TEST(MediaRelinker, RelativePathsClimbToTheCommonFolder) {
  const struct {
    const char* folder;
    const char* file;
    const char* relative;
  } cases[] = {
      {"/p", "/p/img/a.jpg", "img/a.jpg"},
      {"/p", "/q/a.jpg", "../q/a.jpg"},
      {"/Users/x/Movies", "/Users/x/Pictures/a.jpg", "../Pictures/a.jpg"},
      {"/Users/x/Movies/", "/Users/x/Movies/a.jpg", "a.jpg"},
      {"/Users/x", "/Volumes/Disk/a.jpg", "../../Volumes/Disk/a.jpg"},
      {"/", "/a/b.jpg", "a/b.jpg"},
      {"/p/./q/..", "/p/a.jpg", "a.jpg"},  // standardised first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MediaRelinker::relativePath(c.folder, c.file), c.relative)
        << c.folder << " " << c.file;
  }
}

// Link points at Real, so the folder resolves to Real/Project and one step up reaches Real/a.jpg.
// Comparing the texts alone would give ../../Real/a.jpg. The photo itself is never created, so
// resolving has to cope with a missing last component.
TEST_F(MediaRelinkerTest, RelativePathsFollowLinks) {
  fs::create_directories(folder / "Real/Project");
  fs::create_directory_symlink(folder / "Real", folder / "Link");
  EXPECT_EQ(MediaRelinker::relativePath(folder / "Link/Project", folder / "Real/a.jpg"),
            "../a.jpg");
}

TEST_F(MediaRelinkerTest, PhotosThatMovedWithTheProjectAreFoundAgain) {
  // Saved in Old/, then moved with its photos to New/.
  Project project;
  // By index: 0 moves with the project, 1 loses its relative path, 2 stays where it is outside the
  // project, 3 has no file at all, 4 turns out to be a folder, 5 a text file, and 6 climbs out.
  // Only 0 may be relinked.
  project.assets.assign({assetAt(at("Old/img/a.jpg")), assetAt(at("Old/img/b.jpg")),
                         assetAt(at("Elsewhere/c.jpg")), assetAt(at("Old/img/gone.jpg")),
                         assetAt(at("Old/img/folder.jpg")), assetAt(at("Old/img/notes.jpg")),
                         assetAt(at("Old/img/climbs.jpg"))});
  // Must run against the old folder before the lookup in New, because the relative path is what
  // ties an asset to its new place. No photo exists yet at this point, so the step works from the
  // paths alone.
  MediaRelinker::updateRelativePaths(project, folder / "Old");
  // A path that climbs out to a readable system file, as a hostile project's may.
  project.assets.modify(
      6, [](MediaAsset& a) { a.relativePath = "../../../../../../../../../../../../etc/passwd"; });
  EXPECT_EQ(project.assets[0].relativePath, "img/a.jpg");
  EXPECT_EQ(project.assets[2].relativePath, "../Elsewhere/c.jpg");

  photo("New/img/a.jpg");
  photo("New/img/b.jpg");
  photo("Elsewhere/c.jpg");  // still in place
  fs::create_directories(folder / "New/img/folder.jpg");
  folder.write("New/img/notes.jpg", "readable, but no image");
  // New/img/b.jpg does exist, so this asset stays behind only because it has no relative path to
  // try.
  project.assets.modify(1, [](MediaAsset& a) { a.relativePath.reset(); });  // never saved

  const Project before = project;
  // Asset 0 is found as New plus img/a.jpg. The result counts changed assets, so Elsewhere/c.jpg,
  // which is still readable at its stored path, adds nothing.
  EXPECT_EQ(MediaRelinker::resolveMovedPaths(project, folder / "New", registry), 1);
  EXPECT_EQ(project.assets[0].path, at("New/img/a.jpg"));
  EXPECT_EQ(project.assets[0].relativePath, "img/a.jpg");
  for (std::size_t i = 1; i < project.assets.size(); ++i) {
    EXPECT_EQ(project.assets[i], before.assets[i]) << i;
  }
}

// The lost asset is chosen by id and may take a file of another name, while its siblings are
// matched by their own names in the located file's folder. Old/b.jpg therefore becomes New/b.jpg,
// but Other/b.jpg stays: it has the right name, yet was not in the lost file's folder.
TEST_F(MediaRelinkerTest, LocatingOneFileBringsItsFolderAlong) {
  const fs::path located = photo("New/renamed.jpg", 40, 30);
  photo("New/b.jpg", 20, 10);
  folder.write("New/notes.jpg", "not an image");
  photo("Old/online.jpg");
  photo("New/online.jpg");
  Project project;
  // The wrong size of 5 bytes, the relative path and the date added let the checks below tell
  // fields refreshed from the file apart from fields that are kept.
  MediaAsset lost = assetAt(at("Old/a.jpg"), 5);
  lost.relativePath = "Old/a.jpg";
  lost.dateAdded = Date{42.0};
  project.assets.assign({lost, assetAt(at("Old/b.jpg")), assetAt(at("Old/notes.jpg")),
                         assetAt(at("Old/online.jpg")), assetAt(at("Other/b.jpg"))});
  const Project before = project;

  // The returned count covers the siblings only; the asset located by hand is not in it.
  const auto others = MediaRelinker::relinkAsset(project, lost.id, located, registry);
  ASSERT_TRUE(others.has_value());
  EXPECT_EQ(*others, 1);  // b.jpg; notes.jpg is no image, online.jpg was not offline

  const MediaAsset& relinked = project.assets[0];
  EXPECT_EQ(relinked.path, located.string());
  EXPECT_EQ(relinked.fileName, "renamed.jpg");
  EXPECT_EQ(relinked.pixelSize(), (PixelSize{40, 30}));
  EXPECT_EQ(relinked.fileSize.value(), static_cast<std::int64_t>(fs::file_size(located)));
  EXPECT_EQ(relinked.typeIdentifier, "public.jpeg");
  // Id, relative path and date added do not come from the file, so they survive. The relative path
  // keeps its old text even though path now points elsewhere.
  EXPECT_EQ(relinked.id, lost.id);
  EXPECT_EQ(relinked.relativePath, lost.relativePath);
  EXPECT_EQ(relinked.dateAdded, lost.dateAdded);
  EXPECT_EQ(project.assets[1].path, at("New/b.jpg"));
  EXPECT_EQ(project.assets[1].pixelSize(), (PixelSize{20, 10}));
  for (std::size_t i = 2; i < project.assets.size(); ++i)
    EXPECT_EQ(project.assets[i], before.assets[i]);
}

// A photo whose file is in place but isn't an image is relinked like an offline one, when the
// caller says so: it moves along with a located sibling, and a folder search looks for it.
TEST_F(MediaRelinkerTest, PhotosThatDontDecodeAreRelinkedWhenNamed) {
  folder.write("Old/a.jpg", "not an image");
  folder.write("Old/b.jpg", "not an image either");
  const fs::path located = photo("New/a.jpg");
  photo("New/b.jpg");
  photo("Found/b.jpg");
  Project project;
  project.assets.assign({assetAt(at("Old/a.jpg")), assetAt(at("Old/b.jpg"))});
  const Project before = project;
  const std::unordered_set<Uuid> undecodable{before.assets[0].id, before.assets[1].id};

  // Without the set of undecodable ids, a readable Old/b.jpg counts as online, so only the located
  // asset changes and the sibling count is 0.
  EXPECT_EQ(MediaRelinker::relinkAsset(project, before.assets[0].id, located, registry), 0);
  EXPECT_EQ(project.assets[1], before.assets[1]);  // readable, and nobody said otherwise
  // Puts both old paths back, so the second call differs from the first only in the set it is
  // given.
  project = before;
  EXPECT_EQ(
      MediaRelinker::relinkAsset(project, before.assets[0].id, located, registry, undecodable), 1);
  EXPECT_EQ(project.assets[1].path, at("New/b.jpg"));

  project = before;
  // Both old files can be read, so without the set the search has nothing to look for, although
  // Found/b.jpg would match by name.
  EXPECT_FALSE(MediaRelinker::relinkInFolder(project, folder / "Found", registry).didRelink());
  const RelinkReport report =
      MediaRelinker::relinkInFolder(project, folder / "Found", registry, undecodable);
  EXPECT_EQ(report.relinked, std::vector{before.assets[1].id});
  // New/a.jpg exists, but only the given folder is searched and Found holds no a.jpg, so this
  // asset is reported instead of relinked.
  EXPECT_EQ(report.unresolved, std::vector{before.assets[0].id});
  EXPECT_EQ(project.assets[1].path, at("Found/b.jpg"));
}

// The located file is checked before anything is changed: New/b.jpg would suit the second asset,
// but it is not taken when the first one fails.
TEST_F(MediaRelinkerTest, LocatingWhatIsNoImageChangesNothing) {
  const fs::path text = folder.write("New/a.jpg", "text");
  photo("New/b.jpg");
  Project project;
  project.assets.assign({assetAt(at("Old/a.jpg")), assetAt(at("Old/b.jpg"))});
  const Project before = project;

  const auto failed = MediaRelinker::relinkAsset(project, project.assets[0].id, text, registry);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), MetadataReader::MetadataError::unreadable(text.string()));
  EXPECT_EQ(project, before);

  // An id the project does not hold is no error. The result is 0 siblings, and the text file is
  // not even reported as unreadable.
  const auto unknown = MediaRelinker::relinkAsset(project, Uuid::random(), text, registry);
  EXPECT_EQ(unknown, 0);
  EXPECT_EQ(project, before);
}

TEST_F(MediaRelinkerTest, TheWatermarkImageRelinksOnlyWhenThereIsAWatermark) {
  Project project;
  EXPECT_EQ(MediaRelinker::offlineWatermarkPath(project, registry), std::nullopt);
  const fs::path located = photo("Logos/logo.jpg");
  const fs::path text = folder.write("Logos/notes.jpg", "text");
  // Succeeds without a watermark to change, and must not create one as a side effect.
  EXPECT_TRUE(MediaRelinker::relinkWatermark(project, located, registry).has_value());
  EXPECT_FALSE(project.overlay.watermark.has_value());

  project.overlay.watermark = Watermark{};
  // Neither a fresh watermark nor one with an empty path counts as offline; a path has to be set
  // and fail to read.
  EXPECT_EQ(MediaRelinker::offlineWatermarkPath(project, registry), std::nullopt);
  project.overlay.watermark->imagePath = "";
  EXPECT_EQ(MediaRelinker::offlineWatermarkPath(project, registry), std::nullopt);
  project.overlay.watermark->imagePath = at("Gone/logo.jpg");
  EXPECT_EQ(MediaRelinker::offlineWatermarkPath(project, registry), at("Gone/logo.jpg"));

  const auto failed = MediaRelinker::relinkWatermark(project, text, registry);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(project.overlay.watermark->imagePath, at("Gone/logo.jpg"));
  // The stored path is the resolved one: locating Linked/logo.jpg saves Logos/logo.jpg, so the
  // project does not depend on the link.
  fs::create_directory_symlink(folder / "Logos", folder / "Linked");
  ASSERT_TRUE(MediaRelinker::relinkWatermark(project, folder / "Linked/logo.jpg", registry));
  EXPECT_EQ(project.overlay.watermark->imagePath, located.string());
  EXPECT_EQ(MediaRelinker::offlineWatermarkPath(project, registry), std::nullopt);
}

TEST_F(MediaRelinkerTest, OfflineMeansTheRegistryCannotReadIt) {
  photo("a.jpg");
  Project project;
  project.assets.assign({assetAt(at("a.jpg")), assetAt(at("gone.jpg")), assetAt(at("also.jpg"))});
  const auto offline = MediaRelinker::offlineAssets(project, registry);
  ASSERT_EQ(offline.size(), 2u);
  // The list follows the order of the project's assets, which is why it can be checked by index;
  // the ids come back as an unordered set.
  EXPECT_EQ(offline[0], project.assets[1]);
  EXPECT_EQ(offline[1], project.assets[2]);
  EXPECT_EQ(MediaRelinker::offlineAssetIDs(project, registry),
            (std::unordered_set<Uuid>{project.assets[1].id, project.assets[2].id}));
}

TEST(RelinkReport, DidRelinkWhenAnAssetTheWatermarkOrTheSoundtrackWasRelinked) {
  using Outcome = RelinkReport::Outcome;
  const Uuid id = Uuid::random();
  // Each row gives the relinked ids, the unresolved ids and two outcomes. Unresolved entries and
  // absent outcomes do not count, and a single relinked entry in any place is enough.
  const struct {
    RelinkReport report;
    bool didRelink;
  } cases[] = {
      {{}, false},
      {{{}, {id}, Outcome::unresolved, Outcome::unresolved}, false},
      {{{}, {}, Outcome::relinked, std::nullopt}, true},
      {{{}, {}, std::nullopt, Outcome::relinked}, true},
      {{{id}, {}, std::nullopt, std::nullopt}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.report.didRelink(), c.didRelink);
  // b holds the same id in the other list and c differs from a only in the last outcome, so
  // equality or a hash that overlooked either difference would fail here.
  const RelinkReport a{{id}, {}, Outcome::relinked, std::nullopt};
  const RelinkReport b{{}, {id}, Outcome::relinked, std::nullopt};
  const RelinkReport c{{id}, {}, Outcome::relinked, Outcome::relinked};
  EXPECT_EQ(std::hash<RelinkReport>{}(a), std::hash<RelinkReport>{}(RelinkReport(a)));
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(std::hash<RelinkReport>{}(a), std::hash<RelinkReport>{}(b));
  EXPECT_NE(std::hash<RelinkReport>{}(a), std::hash<RelinkReport>{}(c));
}

}  // namespace media_relinker_test
}  // namespace quorvale
