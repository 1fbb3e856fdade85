/*
 * Exercises the photo side of the importer on real image files, folders and links made afresh in a
 * scratch folder. Inputs go through the folder walk, the extension test, the sort by canonical
 * path and the duplicate check before metadata is read, and the tests pin what each stage lets
 * through and in which result list the rest lands. Assets are compared by their canonical paths,
 * the other lists by the paths as given or found. Later tests cover the progress calls and a
 * sandbox where access must be granted first.
 */
#include "core/media/media_importer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "core/platform/files/bookmark.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using fixtures::writeTestImage;
using Paths = std::vector<fs::path>;

const Date importDate = Date::fromUnixSeconds(1700000000);

class MediaImporterTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  fs::path keyFile = folder / "key";
  // Outside any sandbox, with a bookmark key of the test's own.
  FileAccess unconfined{std::make_shared<SimulatedSandbox>(), keyFile};

  fs::path photo(const std::string& name, int width = 12, int height = 8) {
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    const std::string suffix = path.extension().string();
    // The suffix also picks the format to write; the spellings .JPG and .jpeg are mapped to .jpg,
    // while the file keeps its own name.
    writeTestImage(path, width, height, suffix == ".JPG" || suffix == ".jpeg" ? ".jpg" : suffix);
    return path;
  }

  // Imports with up to four readers and no progress. A null registry stands for the unconfined
  // one, because a default argument can't name a non-static member.
  ImportResult import(const Paths& urls, std::span<const MediaAsset> existing = {},
                      FileAccess* registry = nullptr) {
    return MediaImporter::importImages(urls, existing, importDate, 4, {},
                                       registry ? *registry : unconfined);
  }

  // Asset paths relative to `base`, in result order, so order and content are checked at once. The
  // step is purely textual: `base` must be spelled as in the canonical paths, not through a link.
  static std::vector<std::string> names(const ImportResult& result, const fs::path& base) {
    std::vector<std::string> out;
    for (const MediaAsset& asset : result.assets)
      out.push_back(fs::path(asset.path).lexically_relative(base).string());
    return out;
  }
};

// No files are made for these names, since the test needs none. "jpg" has no dot and ".jpg" is all
// stem to std::filesystem, so both have an empty extension; "archive.jpg.zip" counts as .zip.
TEST(MediaImporter, ThePhotoTestLooksAtTheExtensionAlone) {
  const struct {
    const char* name;
    bool photo;
  } cases[] = {
      {"a.jpg", true},
      {"DSC01.JPG", true},
      {"b.jpeg", true},
      {"c.heic", true},
      {"d.png", true},
      {"e.TIFF", true},
      {"DSC01.ARW", true},
      {"f.dng", true},
      {"notes.txt", false},
      {"song.m4a", false},
      {"jpg", false},
      {".jpg", false},
      {"archive.jpg.zip", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MediaImporter::isSupportedImage(c.name), c.photo) << c.name;
}

// The whole path is compared, ignoring case and reading digits as numbers: a/ comes before B/, B/
// before IMG_1.jpg, and 2 before 10. Plain byte order would put B/ before a/ and 10 before 2.
TEST_F(MediaImporterTest, PhotosComeInTheNaturalOrderOfTheirPaths) {
  const Paths dropped{photo("IMG_10.jpg"), photo("IMG_2.jpg"), photo("B/IMG_1.jpg"),
                      photo("a/IMG_3.jpg"), photo("IMG_1.jpg")};
  const auto collected = MediaImporter::collect(dropped, unconfined);
  EXPECT_EQ(collected.images,
            (Paths{folder / "a/IMG_3.jpg", folder / "B/IMG_1.jpg", folder / "IMG_1.jpg",
                   folder / "IMG_2.jpg", folder / "IMG_10.jpg"}));
  EXPECT_EQ(names(import(dropped), folder.path()),
            (std::vector<std::string>{"a/IMG_3.jpg", "B/IMG_1.jpg", "IMG_1.jpg", "IMG_2.jpg",
                                      "IMG_10.jpg"}));
}

// Each planted item tests one rule of the walk: hidden files, hidden folders, packages and links
// to folders add nothing, not even to `unsupported`, while a visible file that is no photo is
// reported.
TEST_F(MediaImporterTest, AFolderGivesItsVisiblePhotosAtAnyDepth) {
  photo("Trip/a.jpg");
  photo("Trip/.hidden.jpg");
  photo("Trip/.thumbnails/t.jpg");
  photo("Trip/Sub/b.heic");
  photo("Trip/Lib.photoslibrary/originals/c.jpg");
  photo("Elsewhere/d.jpg");
  const fs::path notes = folder.write("Trip/notes.txt", "notes");
  // Followed, this link would lead back into Trip; the empty duplicates below show that it isn't,
  // since a.jpg would come round again.
  fs::create_directory_symlink(folder / "Trip", folder / "Trip/Sub/loop");
  fs::create_directory_symlink(folder / "Elsewhere", folder / "Trip/Linked");

  const ImportResult result = import({folder / "Trip"});
  EXPECT_EQ(names(result, folder / "Trip"), (std::vector<std::string>{"a.jpg", "Sub/b.heic"}));
  EXPECT_EQ(result.unsupported, Paths{notes});
  EXPECT_TRUE(result.duplicates.empty());
  EXPECT_TRUE(result.failed.empty());
}

// Albums kept as folders of links: a link to a file is taken as that file, wherever it is, so
// a photo reached twice is one photo; links to folders are never followed.
TEST_F(MediaImporterTest, LinksToFilesInAFolderAreTakenAsTheirTargets) {
  const fs::path a = photo("Album/IMG_2001.jpg");
  const fs::path outside = photo("src/outside.jpg");
  photo("src/Inner/deep.jpg");
  folder.write("src/song.m4a", "not a photo");
  fs::create_symlink("IMG_2001.jpg", folder / "Album/link_to_2001.jpg");
  fs::create_symlink("../src/outside.jpg", folder / "Album/link_outside.jpg");
  fs::create_directories(folder / "Album/Sub");
  fs::create_symlink(outside, folder / "Album/Sub/again.jpg");
  fs::create_symlink("../src/song.m4a", folder / "Album/song.m4a");
  fs::create_symlink("nowhere.jpg", folder / "Album/dangling.jpg");
  fs::create_directory_symlink(folder / "src/Inner", folder / "Album/Inner");
  fs::create_directory_symlink(folder / "Album", folder / "Album/Sub/loop");

  const ImportResult result = import({folder / "Album"});
  EXPECT_EQ(names(result, folder.path()),
            (std::vector<std::string>{"Album/IMG_2001.jpg", "src/outside.jpg"}));
  // Equal canonical paths keep the order of the walk, and the first becomes the asset. The walk
  // meets Sub/again.jpg before link_outside.jpg, so again.jpg gives the asset src/outside.jpg and
  // link_outside.jpg is the duplicate.
  EXPECT_EQ(result.duplicates,
            (Paths{folder / "Album/link_to_2001.jpg", folder / "Album/link_outside.jpg"}));
  // Reported under the link's name, not its target's. The dangling link and the links to folders
  // are in no list.
  EXPECT_EQ(result.unsupported, Paths{folder / "Album/song.m4a"});
  EXPECT_TRUE(result.failed.empty());

  // Photos already in the project are duplicates through their links too.
  const ImportResult again = import({folder / "Album"}, result.assets);
  EXPECT_TRUE(again.assets.empty());
  EXPECT_EQ(again.duplicates,
            (Paths{a, folder / "Album/link_to_2001.jpg", folder / "Album/Sub/again.jpg",
                   folder / "Album/link_outside.jpg"}));
}

// A hidden photo is skipped by a walk but taken when named outright; a package is refused even so,
// and the photo inside it stays unseen.
TEST_F(MediaImporterTest, ItemsGivenDirectlyAreTakenAsTheyResolve) {
  const fs::path cover = photo(".cover.jpg");
  const fs::path real = photo("Real/e.jpg");
  fs::create_symlink(real, folder / "link.jpg");
  fs::create_directory_symlink(folder / "Real", folder / "LinkedFolder");
  fs::create_directories(folder / "Lib.photoslibrary");
  photo("Lib.photoslibrary/x.jpg");
  const Paths unsupported{folder / "missing.jpg", folder / "Lib.photoslibrary",
                          folder.write("song.m4a", "not a photo")};

  const auto collected = MediaImporter::collect(
      Paths{cover, folder / "link.jpg", unsupported[0], unsupported[1], unsupported[2]},
      unconfined);
  EXPECT_EQ(collected.images, (Paths{cover, folder / "link.jpg"}));
  EXPECT_EQ(collected.unsupported, unsupported);

  // A link is imported under its target's path, so the same photo through another link, or
  // through a linked folder, is a duplicate.
  const ImportResult result =
      import({folder / "link.jpg", folder / "LinkedFolder", folder / "LinkedFolder/e.jpg"});
  ASSERT_EQ(result.assets.size(), 1u);
  EXPECT_EQ(result.assets[0].path, real.string());
  EXPECT_EQ(result.assets[0].fileName, "e.jpg");
  // The same path twice: once from the walk of LinkedFolder, once given directly. link.jpg came
  // first and became the asset.
  EXPECT_EQ(result.duplicates,
            (Paths{folder / "LinkedFolder/e.jpg", folder / "LinkedFolder/e.jpg"}));
}

TEST_F(MediaImporterTest, PhotosAlreadyThereOrGivenTwiceAreDuplicates) {
  const fs::path a = photo("Trip/a.jpg");
  const fs::path b = photo("Trip/b.jpg");
  fs::create_directory_symlink(folder / "Trip", folder / "Shortcut");

  const ImportResult first = import({folder / "Trip", b});
  EXPECT_EQ(names(first, folder / "Trip"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(first.duplicates, Paths{b});

  // The project holds a.jpg under its real path; a path through the linked folder names it too.
  const ImportResult again =
      import({folder / "Shortcut/a.jpg", folder / "Trip/./b.jpg"}, first.assets);
  EXPECT_TRUE(again.assets.empty());
  // Named as given: std::filesystem compares paths part by part, so the "." must still be there
  // for this to hold.
  EXPECT_EQ(again.duplicates, (Paths{folder / "Shortcut/a.jpg", folder / "Trip/./b.jpg"}));
}

TEST_F(MediaImporterTest, BadFilesEndInTheListsWithoutHarm) {
  const fs::path good = photo("Bad/good.jpg", 30, 20);
  const fs::path cut = photo("Bad/cut.jpg");
  fs::resize_file(cut, 40);  // cut inside the header
  // Each has a photo's extension, so it passes the first test and fails only when its metadata is
  // read.
  const Paths failed{folder.write("Bad/photo.jpg", "just some text\n"),
                     folder.write("Bad/empty.heic", ""),
                     folder.write("Bad/matrix.png", "2 2\n1 2\n3 4\n"),
                     folder.write("Bad/fake.ARW", "not a raw file"), cut};
  // The walk goes by file type before the name, so this empty folder lands in no list.
  fs::create_directories(folder / "Bad/Folder.jpg");  // a folder named like a photo
  const fs::path text = folder.write("Bad/readme.txt", "text");

  const ImportResult result = import({folder / "Bad"});
  ASSERT_EQ(result.assets.size(), 1u);
  EXPECT_EQ(result.assets[0].path, good.string());
  EXPECT_EQ(std::set(result.failed.begin(), result.failed.end()),
            std::set(failed.begin(), failed.end()));
  EXPECT_EQ(result.unsupported, Paths{text});

  // An empty selection gives four empty lists.
  EXPECT_EQ(import({}), ImportResult{});
}

TEST_F(MediaImporterTest, AssetsCarryTheFactsOfTheirPhotos) {
  const fs::path rotated = folder / "Rotated.JPG";
  // Written 40 by 30 with an orientation that swaps the sides on display, hence 30 by 40 below.
  writeTestImage(rotated, 40, 30, ".jpg", 6);
  const fs::path flat = photo("flat.png", 16, 9);

  const ImportResult result = import({rotated, flat});
  ASSERT_EQ(result.assets.size(), 2u);
  const MediaAsset& png = result.assets[0];  // "flat" before "Rotated"
  const MediaAsset& jpeg = result.assets[1];
  EXPECT_EQ(jpeg.fileName, "Rotated.JPG");
  EXPECT_EQ(jpeg.pixelSize(), (PixelSize{30, 40}));  // as displayed
  EXPECT_EQ(jpeg.typeIdentifier, "public.jpeg");
  EXPECT_EQ(jpeg.fileSize.value(), static_cast<std::int64_t>(fs::file_size(rotated)));
  EXPECT_TRUE(jpeg.dateModified.has_value());
  EXPECT_FALSE(jpeg.relativePath.has_value());
  EXPECT_EQ(png.pixelSize(), (PixelSize{16, 9}));
  EXPECT_EQ(png.typeIdentifier, "public.png");
  for (const MediaAsset& asset : result.assets) EXPECT_EQ(asset.dateAdded, importDate);
  EXPECT_NE(jpeg.id, png.id);
}

TEST_F(MediaImporterTest, ProgressCountsEachReadOneCallAtATime) {
  Paths photos;
  for (int i = 1; i <= 10; ++i) photos.push_back(photo("P/" + std::to_string(i) + ".jpg"));

  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
  // Counts the calls in progress: fetch_add returns the value before, so anything but 0 means
  // another call was still inside.
  std::atomic<int> inside{0};
  bool overlapped = false;
  bool onCaller = false;
  const auto caller = std::this_thread::get_id();
  const auto record = [&](std::int64_t completed, std::int64_t total) {
    overlapped = overlapped || inside.fetch_add(1) != 0;
    onCaller = onCaller || std::this_thread::get_id() == caller;
    calls.emplace_back(completed, total);
    // Stays inside a little longer, so that calls able to overlap would be more likely to do so
    // here.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    inside.fetch_sub(1);
  };
  const ImportResult result =
      MediaImporter::importImages(photos, {}, importDate, 4, record, unconfined);
  EXPECT_EQ(result.assets.size(), 10u);
  ASSERT_EQ(calls.size(), 10u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // calls[0] is (1, 10) and calls[9] is (10, 10): the count goes up under the same lock as the
    // call, so no number is skipped or out of turn.
    EXPECT_EQ(calls[i],
              (std::pair<std::int64_t, std::int64_t>(static_cast<std::int64_t>(i) + 1, 10)));
  }
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(onCaller);

  // Nothing new: no calls. A limit of 0 or less still reads, one at a time.
  calls.clear();
  MediaImporter::importImages(photos, result.assets, importDate, 4, record, unconfined);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(MediaImporter::importImages(photos, {}, importDate, 0, {}, unconfined).assets.size(),
            10u);
  EXPECT_GE(MediaImporter::defaultReadLimit(), 4);
}

TEST_F(MediaImporterTest, InsideASandboxOnlyGrantedPlacesAreRead) {
  const auto key = *BookmarkKey::loadOrCreate(keyFile);
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  FileAccess registry(sandbox, keyFile);
  const fs::path inFolder = photo("Granted/a.jpg");
  const fs::path loose = photo("Loose/b.jpg");
  const fs::path outside = photo("Closed/c.jpg");
  photo("Closed/Sub/d.jpg");

  // The two refusals differ by when they strike: the folder can't be listed, so it counts as
  // unsupported and its d.jpg is never seen; the photo passes the extension test and fails at its
  // read.
  const ImportResult denied = import({folder / "Closed", outside}, {}, &registry);
  EXPECT_TRUE(denied.assets.empty());
  EXPECT_EQ(denied.unsupported, Paths{folder / "Closed"});  // a folder it may not list
  EXPECT_EQ(denied.failed, Paths{outside});                 // a photo it may not read
  EXPECT_TRUE(registry.needsPermission(outside.string()));

  SimulatedSandbox unconfinedSandbox;
  registry.registerGrants(
      std::vector{*AccessGrant::make(folder / "Granted", key, unconfinedSandbox),
                  *AccessGrant::make(loose, key, unconfinedSandbox)},
      {});
  const ImportResult granted = import({folder / "Granted", loose}, {}, &registry);
  EXPECT_EQ(names(granted, folder.path()),
            (std::vector<std::string>{"Granted/a.jpg", "Loose/b.jpg"}));
  EXPECT_EQ(sandbox->startedCount(loose), 0);  // started around its read alone
}

}  // namespace
}  // namespace quorvale
