/*
 * Builds small folder trees on disk, walks them and compares the items met, in order, with what is
 * expected. The trees hold hidden items, a package and symbolic links, including one that would
 * loop if followed. Further tables check which folders are refused and which names count as
 * packages.
 */
#include "core/media/folder_walk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;

// Names are given relative to `folder`, with "/" after a folder and "@" after a symbolic link, so
// one list of strings checks order and type together.
std::vector<std::string> walked(const fs::path& folder, const SimulatedSandbox& sandbox,
                                bool* listed = nullptr) {
  std::vector<std::string> seen;
  const bool ok = walkFolder(folder, sandbox, [&](const FolderItem& item) {
    std::string name = item.path.lexically_relative(folder).string();
    if (item.type == fs::file_type::directory) name += "/";
    if (item.type == fs::file_type::symlink) name += "@";
    seen.push_back(name);
  });
  if (listed) *listed = ok;
  return seen;
}

TEST(FolderWalk, MeetsWhatABrowserShowsDepthFirstInNameOrder) {
  ScratchFolder scratch;
  const fs::path trip = scratch / "Trip";
  scratch.write("Trip/b.jpg", "b");
  scratch.write("Trip/a.jpg", "a");
  scratch.write("Trip/.hidden.jpg", "h");
  scratch.write("Trip/.cache/inside.jpg", "h");
  scratch.write("Trip/Sub/Deeper/c.jpg", "c");
  scratch.write("Trip/Lib.photoslibrary/originals/d.jpg", "d");
  scratch.write("Elsewhere/e.jpg", "e");
  // This link leads back to the folder being walked, so following it would never end.
  fs::create_directory_symlink(trip, trip / "Sub/loop");
  fs::create_directory_symlink(scratch / "Elsewhere", trip / "Outside");
  fs::create_symlink(trip / "a.jpg", trip / "alias.jpg");

  SimulatedSandbox unconfined;
  bool listed = false;
  // Byte order puts capitals before small letters, which is why "Sub/" and its contents come
  // before "a.jpg".
  EXPECT_EQ(
      walked(trip, unconfined, &listed),
      (std::vector<std::string>{"Lib.photoslibrary/", "Outside@", "Sub/", "Sub/Deeper/",
                                "Sub/Deeper/c.jpg", "Sub/loop@", "a.jpg", "alias.jpg@", "b.jpg"}));
  EXPECT_TRUE(listed);
}

TEST(FolderWalk, AFolderThatCannotBeReadIsNotWalked) {
  ScratchFolder scratch;
  scratch.write("Trip/a.jpg", "a");
  scratch.write("Container/b.jpg", "b");
  scratch.write("file.jpg", "c");

  SimulatedSandbox sandbox({scratch / "Container"});
  const struct {
    fs::path folder;
    bool listed;
  } cases[] = {
      {scratch / "Trip", false},  // outside the sandbox
      {scratch / "Container", true}, {scratch / "missing", false},
      {scratch / "file.jpg", false}, {fs::path(), false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected value means the check below passes only if
    // `walked` really wrote its answer.
    bool listed = !c.listed;
    const auto seen = walked(c.folder, sandbox, &listed);
    EXPECT_EQ(listed, c.listed) << c.folder;
    EXPECT_EQ(seen.empty(), !c.listed) << c.folder;
  }
}

// A leading dot alone starts no extension, so ".photoslibrary" has none and is no package.
// "Trip.2024" has one, but it is not on the list.
TEST(FolderWalk, PackagesAreKnownByExtensionInAnyCase) {
  const struct {
    const char* name;
    bool package;
  } cases[] = {
      {"Lib.photoslibrary", true},
      {"Old.PhotosLibrary", true},
      {"Editor.app", true},
      {"Old.photolibrary", true},
      {"Trip", false},
      {"Trip.2024", false},
      {".photoslibrary", false},
      {"photoslibrary", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPackageFolder(c.name), c.package) << c.name;
}

}  // namespace
}  // namespace quorvale
