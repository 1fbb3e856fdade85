/*
 * Tries the move helper on real folders under the test temporary directory: a move that works, a
 * target that is taken, and paths that lead outside. Each test starts with one folder holding one
 * photo, and the refusals also check that this photo is still in its place.
 */
#include "devmodes/selfcheck/editing/stage_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace quorvale::devmodes {
namespace {

namespace fs = std::filesystem;

class MoveInsideRunFolder : public ::testing::Test {
 protected:
  MoveInsideRunFolder() {
    // The run member is initialised before this body, although it is declared further down.
    fs::create_directories(run / "Relink A");
    std::ofstream(run / "Relink A" / "Sunrise 001.jpg") << "photo";
  }
  ~MoveInsideRunFolder() override { fs::remove_all(run); }

  // The process ID keeps test processes running side by side out of each other's folders.
  const fs::path run = fs::path(::testing::TempDir()) / fmt::format("move-inside-{}", ::getpid());
};

TEST_F(MoveInsideRunFolder, MakesTheParentAndMovesTheFolderWhole) {
  // "Relink B" doesn't exist yet, so this passes only if the parent is created first.
  ASSERT_TRUE(moveInsideRunFolder(run, "Relink A", "Relink B/nested"));
  EXPECT_FALSE(fs::exists(run / "Relink A"));
  EXPECT_TRUE(fs::exists(run / "Relink B/nested/Sunrise 001.jpg"));
}

TEST_F(MoveInsideRunFolder, ATargetAlreadyThereEndsWithTheSystemsMessageAndMovesNothing) {
  // An empty folder would be replaced by a plain rename without a word.
  fs::create_directories(run / "Relink B/nested");
  const auto moved = moveInsideRunFolder(run, "Relink A", "Relink B/nested");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().kind, selfcheck::RunError::Kind::failed);
  EXPECT_NE(moved.error().message.find((run / "Relink B/nested").string()), std::string::npos)
      << moved.error().message;
  EXPECT_NE(moved.error().message.find(std::make_error_code(std::errc::file_exists).message()),
            std::string::npos)
      << moved.error().message;
  EXPECT_TRUE(fs::exists(run / "Relink A/Sunrise 001.jpg"));
}

TEST_F(MoveInsideRunFolder, PathsLeavingTheRunFolderAreRefused) {
  // The absolute case matters because joining a folder with an absolute path drops the folder: run
  // / "/tmp/absolute" is just "/tmp/absolute".
  for (const auto& [from, to] : {std::pair<fs::path, fs::path>{"Relink A", "../elsewhere"},
                                 {"../Relink A", "Relink B"},
                                 {"Relink A", "/tmp/absolute"}}) {
    EXPECT_FALSE(moveInsideRunFolder(run, from, to)) << from << " → " << to;
  }
  EXPECT_FALSE(moveInsideRunFolder({}, "Relink A", "Relink B"));
  EXPECT_TRUE(fs::exists(run / "Relink A/Sunrise 001.jpg"));
}

}  // namespace
}  // namespace quorvale::devmodes
