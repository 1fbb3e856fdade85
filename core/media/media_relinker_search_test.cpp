#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/media/media_relinker.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using fixtures::writeTestImage;
using Outcome = RelinkReport::WatermarkOutcome;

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

}  // namespace
}  // namespace quorvale
