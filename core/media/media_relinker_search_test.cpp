#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/media/media_relinker.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using fixtures::sine;
using fixtures::writeTestImage;
using fixtures::writeWav;
using Outcome = RelinkReport::Outcome;

MediaAsset offlineAsset(const std::string& fileName, std::int64_t size = 0) {
  MediaAsset asset;
  asset.id = Uuid::random();
  asset.path = "/gone/" + fileName;
  asset.fileName = fileName;
  asset.fileSize = size;
  return asset;
}

class FolderSearchTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  fs::path search = folder / "Search";
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};

  fs::path photo(const std::string& name, int width = 12, int height = 8) {
    const fs::path path = search / name;
    fs::create_directories(path.parent_path());
    writeTestImage(path, width, height, ".jpg");
    return path;
  }

  std::vector<fs::path> found(const MediaRelinker::FolderIndex& index, const std::string& name) {
    std::vector<fs::path> urls;
    if (const auto hits = index.find(name); hits != index.end()) {
      for (const auto& hit : hits->second) urls.push_back(hit.url);
    }
    return urls;
  }

  fs::path matched(const MediaAsset& asset) {
    const auto matches = MediaRelinker::matchInFolder(std::vector{asset}, search, registry);
    const auto match = matches.find(asset.id);
    return match == matches.end() ? fs::path() : match->second;
  }
};

TEST_F(FolderSearchTest, FindsNamesIgnoringCaseAtAnyDepthButNotWhatIsHidden) {
  const fs::path deep = photo("a/b/c/d/IMG_0001.JPG");
  photo(".hidden/img_0001.jpg");
  photo("Sub/.img_0001.jpg");
  photo("Lib.photoslibrary/img_0001.jpg");
  fs::create_directories(search / "Folder/img_0001.jpg");  // a folder is no find
  photo("ÉTÉ.jpg");
  // A link back up, which a walk that followed links would go round for ever, and one to a
  // folder elsewhere.
  fs::create_directory_symlink(search, search / "a/loop");
  fs::create_directories(folder / "Elsewhere");
  writeTestImage(folder / "Elsewhere/img_0001.jpg", 4, 4, ".jpg");
  fs::create_directory_symlink(folder / "Elsewhere", search / "Outside");

  const auto index =
      MediaRelinker::scanFolder(search, {"img_0001.jpg", "été.jpg", "nothing.jpg"}, registry);
  EXPECT_EQ(found(index, "img_0001.jpg"), std::vector{deep});
  EXPECT_EQ(found(index, "été.jpg"), std::vector{search / "ÉTÉ.jpg"});
  EXPECT_EQ(index.count("nothing.jpg"), 0u);
  ASSERT_EQ(index.at("img_0001.jpg").size(), 1u);
  EXPECT_EQ(index.at("img_0001.jpg")[0].fileSize, static_cast<std::int64_t>(fs::file_size(deep)));

  EXPECT_TRUE(MediaRelinker::scanFolder(search, {}, registry).empty());
  EXPECT_TRUE(MediaRelinker::scanFolder(folder / "missing", {"img_0001.jpg"}, registry).empty());
  EXPECT_EQ(MediaRelinker::lowercasedName("IMG_0001.JPG"), "img_0001.jpg");
}

TEST_F(FolderSearchTest, PrefersTheExactNameThenTheSizeThenTheShortestPath) {
  // Sizes of the test images follow their pixel sizes.
  const fs::path small = photo("x/aa/p.jpg", 8, 8);
  const fs::path large = photo("x/b/p.jpg", 300, 200);
  const std::int64_t smallSize = static_cast<std::int64_t>(fs::file_size(small));
  const std::int64_t largeSize = static_cast<std::int64_t>(fs::file_size(large));
  ASSERT_NE(smallSize, largeSize);
  EXPECT_EQ(matched(offlineAsset("p.jpg", smallSize)), small);  // the size wins over length
  EXPECT_EQ(matched(offlineAsset("p.jpg", largeSize)), large);
  EXPECT_EQ(matched(offlineAsset("p.jpg", 1)), large);  // no size: the shorter path
  EXPECT_EQ(matched(offlineAsset("P.JPG", 1)), large);  // ignoring case

  // Equal lengths: the first found, in name order.
  const fs::path first = photo("y/a/q.jpg");
  photo("y/b/q.jpg");
  EXPECT_EQ(matched(offlineAsset("q.jpg")), first);

  // One folder may hold both spellings: the exact one is the asset's photo, even further
  // down and with the other's size.
  const fs::path upper = photo("z/deeper/IMG_1.JPG", 8, 8);
  const fs::path lower = photo("z/img_1.jpg", 300, 200);
  EXPECT_EQ(matched(offlineAsset("IMG_1.JPG", largeSize)), upper);
  EXPECT_EQ(matched(offlineAsset("img_1.jpg", smallSize)), lower);
  EXPECT_EQ(matched(offlineAsset("Img_1.jpg", smallSize)), upper);  // no exact one: the size

  EXPECT_EQ(matched(offlineAsset("absent.jpg")), fs::path());
}

TEST_F(FolderSearchTest, RelinksWhatItFindsAndReportsTheRest) {
  photo("Shoot/a.jpg", 40, 30);
  photo("Shoot/b.jpg");
  const fs::path broken = search / "Shoot/broken.jpg";
  fs::create_directories(broken.parent_path());
  std::ofstream(broken) << "text";
  photo("Other/more/broken.jpg");  // readable, but further down: not tried
  photo("Logos/logo.png.jpg");
  photo("Online/here.jpg");

  Project project;
  MediaAsset online;
  online.id = Uuid::random();
  online.path = (search / "Online/here.jpg").string();
  online.fileName = "here.jpg";
  project.assets.assign({offlineAsset("A.JPG"), online, offlineAsset("broken.jpg"),
                         offlineAsset("missing.jpg"), offlineAsset("b.jpg")});
  const Project before = project;

  RelinkReport report = MediaRelinker::relinkInFolder(project, search, registry);
  EXPECT_EQ(report, (RelinkReport{{before.assets[0].id, before.assets[4].id},
                                  {before.assets[2].id, before.assets[3].id},
                                  std::nullopt,
                                  std::nullopt}));
  EXPECT_EQ(project.assets[0].path, (search / "Shoot/a.jpg").string());
  EXPECT_EQ(project.assets[0].fileName, "a.jpg");
  EXPECT_EQ(project.assets[0].pixelSize(), (PixelSize{40, 30}));
  EXPECT_EQ(project.assets[1], before.assets[1]);
  EXPECT_EQ(project.assets[2], before.assets[2]);

  // The watermark: found by name alone, or reported unresolved and left as it was.
  project.overlay.watermark = Watermark{};
  project.overlay.watermark->imagePath = "/gone/Logo.png.JPG";
  report = MediaRelinker::relinkInFolder(project, search, registry);
  EXPECT_EQ(report.watermark, Outcome::relinked);
  EXPECT_TRUE(report.didRelink());
  EXPECT_EQ(project.overlay.watermark->imagePath, (search / "Logos/logo.png.jpg").string());

  project.overlay.watermark->imagePath = "/gone/unknown.png";
  report = MediaRelinker::relinkInFolder(project, search, registry);
  EXPECT_EQ(report.watermark, Outcome::unresolved);
  EXPECT_EQ(project.overlay.watermark->imagePath, "/gone/unknown.png");
}

// A folder of photos, the soundtrack and the watermark image, renamed: one search of the
// renamed folder finds all three kinds again. The soundtrack keeps how it plays and takes the
// found file's length; a file of its name that holds no audio is passed over.
TEST_F(FolderSearchTest, ARenamedFolderGivesBackPhotosSoundtrackAndWatermark) {
  const fs::path trip = folder / "Trip";
  fs::create_directories(trip / "Music");
  writeTestImage(trip / "a.jpg", 12, 8, ".jpg");
  writeTestImage(trip / "logo.png", 6, 6, ".png");
  writeWav(trip / "Music/Song.wav", 8000, 1, sine(8000, 1, 16000, 440, 0.5));
  std::ofstream(trip / "Song.wav") << "not audio";  // found first, but no soundtrack

  Project project;
  MediaAsset photo;
  photo.id = Uuid::random();
  photo.path = (trip / "a.jpg").string();
  photo.fileName = "a.jpg";
  project.assets.assign({photo});
  project.overlay.watermark = Watermark{};
  project.overlay.watermark->imagePath = (trip / "logo.png").string();
  project.soundtrack = Soundtrack{.path = (trip / "Music/Song.wav").string(),
                                  .durationSeconds = 9,
                                  .trimInSeconds = 0.5,
                                  .volume = 0.25,
                                  .loop = true};
  const fs::path renamed = folder / "Trip 2";
  fs::rename(trip, renamed);
  ASSERT_EQ(MediaRelinker::offlineSoundtrackPath(project, registry), project.soundtrack->path);

  const RelinkReport report = MediaRelinker::relinkInFolder(project, renamed, registry);
  EXPECT_EQ(report.relinked, std::vector<Uuid>{photo.id});
  EXPECT_EQ(report.watermark, Outcome::relinked);
  EXPECT_EQ(report.soundtrack, Outcome::relinked);
  EXPECT_EQ(project.assets[0].path, (renamed / "a.jpg").string());
  EXPECT_EQ(project.overlay.watermark->imagePath, (renamed / "logo.png").string());
  ASSERT_TRUE(project.soundtrack.has_value());
  EXPECT_EQ(project.soundtrack->path, (renamed / "Music/Song.wav").string());
  EXPECT_DOUBLE_EQ(project.soundtrack->durationSeconds, 2.0);
  EXPECT_DOUBLE_EQ(project.soundtrack->trimInSeconds, 0.5);
  EXPECT_DOUBLE_EQ(project.soundtrack->volume, 0.25);
  EXPECT_TRUE(project.soundtrack->loop);
  EXPECT_EQ(MediaRelinker::offlineSoundtrackPath(project, registry), std::nullopt);

  // Searched in a folder without it, the soundtrack is reported and left as it was.
  project.soundtrack->path = "/gone/other.wav";
  const Soundtrack before = *project.soundtrack;
  const RelinkReport again = MediaRelinker::relinkInFolder(project, renamed, registry);
  EXPECT_EQ(again.soundtrack, Outcome::unresolved);
  EXPECT_FALSE(again.didRelink());
  EXPECT_EQ(project.soundtrack, before);
}

}  // namespace
}  // namespace quorvale
