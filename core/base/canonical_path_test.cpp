/*
 * Builds a small folder tree with a file link and a folder link in the temporary folder, then
 * compares the canonical text of several spellings of its paths.
 */
#include "core/base/canonical_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quorvale {
namespace {

namespace fs = std::filesystem;

TEST(CanonicalPath, ResolvesLinksAndStandardises) {
  // The process id keeps test processes running at the same time out of each other's folder; the
  // removal below clears what an earlier run with the same id left.
  const fs::path folder =
      fs::temp_directory_path() / ("canonical-path-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "real" / "inner");
  std::ofstream(folder / "real" / "a.jpg") << "x";
  fs::create_symlink(folder / "real" / "a.jpg", folder / "link.jpg");
  fs::create_directory_symlink(folder / "real", folder / "linked folder");
  // The temporary folder may itself be reached through a link, so expected paths are resolved too.
  const std::string real = fs::canonical(folder / "real" / "a.jpg").string();

  const std::string base = folder.string();
  struct Row {
    std::string path, expected;
  };
  const std::vector<Row> rows = {
      {base + "/real/a.jpg", real},
      {base + "/link.jpg", real},
      {base + "/linked folder/a.jpg", real},
      {base + "/real/./inner/../a.jpg", real},
      {base + "//real///a.jpg", real},
      // Dot-dot is resolved as text before links, so it leaves the link, not its target.
      {base + "/linked folder/../real/a.jpg", real},
      {base + "/real/", fs::canonical(folder / "real").string()},
      // Nothing there: only standardised.
      {base + "/real/gone/../missing.jpg",
       fs::canonical(folder / "real").string() + "/missing.jpg"},
      {"/", "/"},
      {"", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the cleanup still runs.
  for (const Row& row : rows) EXPECT_EQ(canonicalPath(row.path), row.expected) << row.path;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quorvale
