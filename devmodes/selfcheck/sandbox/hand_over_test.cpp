/*
 * Checks the sorting against real files and folders in a temporary directory, and the extension
 * and path rules on names that needn't exist. The fixture serves the sorting test alone, since
 * that is where the file system decides the result.
 */
#include "devmodes/selfcheck/sandbox/hand_over.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace quorvale::devmodes::sandbox {
namespace {

namespace fs = std::filesystem;

class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder;
    // the removal that follows clears leftovers of an earlier process with the same id.
    root_ = fs::temp_directory_path() / ("sandbox-hand-over-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Photos");
    fs::create_directories(root_ / "a.wav");
    std::ofstream(root_ / "one.jpg") << "x";
    std::ofstream(root_ / "x.WAV") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(HandOverTest, SortsFoldersSoundsAndLoosePhotosInHandOverOrder) {
  const std::vector<fs::path> handed{root_ / "one.jpg",     root_ / "x.WAV", root_ / "Photos",
                                     root_ / "missing.jpg", root_ / "a.wav", root_ / "one.jpg"};
  const HandOverParts parts = partition(handed);
  // A folder named like a sound file is both; a path that can't be examined is loose; a
  // repeated path keeps both of its places.
  EXPECT_EQ(parts.folders, (std::vector<fs::path>{root_ / "Photos", root_ / "a.wav"}));
  EXPECT_EQ(parts.sounds, (std::vector<fs::path>{root_ / "x.WAV", root_ / "a.wav"}));
  EXPECT_EQ(parts.loose,
            (std::vector<fs::path>{root_ / "one.jpg", root_ / "missing.jpg", root_ / "one.jpg"}));
}

TEST(HandOver, KnowsSoundExtensionsWhateverTheirCase) {
  // The last extension decides, so "b.wav.jpg" is no sound. For std::filesystem the leading dot of
  // ".wav" starts a file name, not an extension.
  const std::pair<const char*, bool> cases[] = {
      {"/a/b.m4a", true}, {"/a/b.AIFF", true}, {"/a/b.Aif", true},   {"/a/b.caf", true},
      {"/a/b.mp3", true}, {"/a/b.wav", true},  {"/a/wav", false},    {"/a/b.wav.jpg", false},
      {"/a/.wav", false}, {"/a/b.", false},    {"/a/b.flac", false},
  };
  for (const auto& [path, sound] : cases) EXPECT_EQ(hasSoundExtension(path), sound) << path;
}

TEST(HandOver, MakesPathsAbsoluteAndKeepsTheirBytes) {
  // The bytes ff and fe never occur in valid UTF-8, so a conversion on the way would change the
  // name and fail the comparison.
  char relative[] = "photo\xff\xfe.jpg";
  char absolute[] = "/already/there.jpg";
  // There is no program name in front: absolutePaths turns each entry it is given into a path.
  char* arguments[] = {relative, absolute};
  const std::vector<fs::path> paths = absolutePaths(arguments);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], fs::current_path() / "photo\xff\xfe.jpg");
  EXPECT_EQ(paths[1], fs::path("/already/there.jpg"));
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
