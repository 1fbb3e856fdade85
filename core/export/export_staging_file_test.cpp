#include "core/export/export_staging_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/base/uuid.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/platform/environment_override.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::EnvironmentOverride;

std::string contentOf(const fs::path& file) {
  return readWholeFile(file).value_or("<unreadable>");
}

void write(const fs::path& file, const std::string& content) {
  std::ofstream(file) << content;
}

std::size_t entries(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::error_code crossDevice(const fs::path&, const fs::path&) {
  return std::make_error_code(std::errc::cross_device_link);
}

// Every location the staging code may touch lies inside one temporary folder: the cache and
// home variables and the system's temporary folder all point into it.
class Staging : public testing::Test {
 protected:
  Staging()
      : root_(fs::temp_directory_path() / ("staging-" + Uuid::random().text())),
        cache_(root_ / "cache"),
        tmp_(root_ / "tmp"),
        home_(root_ / "home"),
        movies_(root_ / "Movies"),
        xdg_("XDG_CACHE_HOME", cache_.string()),
        tmpdir_("TMPDIR", tmp_.string()),
        homeVar_("HOME", home_.string()) {
    fs::create_directories(tmp_);
    fs::create_directories(home_);
    fs::create_directories(movies_);
  }
  ~Staging() override { fs::remove_all(root_); }

  StagingFile made(const fs::path& destination, std::optional<fs::path> temporary = std::nullopt) {
    auto staging = StagingFile::make(destination, temporary);
    EXPECT_TRUE(staging.has_value()) << (staging ? "" : staging.error().errorDescription());
    return staging.value_or(StagingFile{});
  }

  const fs::path root_, cache_, tmp_, home_, movies_;
  EnvironmentOverride xdg_, tmpdir_, homeVar_;
};

TEST_F(Staging, FolderOfItsOwnInTheGivenTemporaryDirectory) {
  const fs::path temporary = root_ / "given";
  const fs::path destination = movies_ / "Trip.mp4";
  const StagingFile staging = made(destination, temporary);

  EXPECT_EQ(staging.directory.parent_path(), temporary);
  const std::string name = staging.directory.filename().string();
  ASSERT_EQ(name.size(), std::string("quorvale-export-").size() + 36);
  EXPECT_EQ(name.rfind("quorvale-export-", 0), 0u);
  const auto id = Uuid::parse(name.substr(16));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->text(), name.substr(16));  // upper case
  EXPECT_TRUE(fs::is_directory(staging.directory));
  EXPECT_EQ(staging.url, staging.directory / "Trip.mp4");
  EXPECT_EQ(staging.destination, destination);
  EXPECT_TRUE(staging.ownsDirectory);

  // Two exports to one destination never share a folder.
  EXPECT_NE(made(destination, temporary).directory, staging.directory);

  write(staging.url, "movie");
  EXPECT_FALSE(fs::exists(destination));  // only once the export has finished
  ASSERT_TRUE(staging.commit().has_value());
  EXPECT_EQ(contentOf(destination), "movie");
  EXPECT_FALSE(fs::exists(staging.directory));
  EXPECT_FALSE(fs::exists(staging.url));
}

TEST_F(Staging, WithoutATemporaryDirectoryUsesTheUserCacheFolder) {
  struct Case {
    std::optional<std::string> xdg;
    fs::path parent;
  };
  const Case cases[] = {
      {cache_.string(), cache_ / "Quorvale"},
      {std::nullopt, home_ / ".cache" / "Quorvale"},
      {"", home_ / ".cache" / "Quorvale"},
      {"relative/cache", home_ / ".cache" / "Quorvale"},  // not absolute: ignored
      // A cache that can't be made gives way to the system's temporary folder.
      {(root_ / "file" / "cache").string(), tmp_},
  };
  write(root_ / "file", "not a folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("<unset>"));
    const EnvironmentOverride xdg("XDG_CACHE_HOME", c.xdg);
    const StagingFile staging = made(movies_ / "a.gif");
    EXPECT_EQ(staging.directory.parent_path(), c.parent);
    write(staging.url, "gif");
    ASSERT_TRUE(staging.commit().has_value());
    EXPECT_EQ(entries(c.parent), 0u);
  }
}

TEST_F(Staging, UnmakeableFolderFailsWithTheSystemsReason) {
  write(root_ / "file", "not a folder");
  const auto staging = StagingFile::make(movies_ / "a.mp4", root_ / "file" / "tmp");
  ASSERT_FALSE(staging.has_value());
  const std::string reason = std::make_error_code(std::errc::not_a_directory).message();
  EXPECT_EQ(staging.error().errorDescription(),
            "Couldn't create the export file: " + reason + " (\u201Ctmp\u201D).");

  // A destination that names no file is refused before anything is made.
  for (const char* destination : {"/", "/tmp/..", "."}) {
    EXPECT_FALSE(StagingFile::make(destination, root_ / "given").has_value()) << destination;
  }
  EXPECT_FALSE(fs::exists(root_ / "given"));
}

TEST_F(Staging, AnExistingFileSurvivesUntilTheCommitAndThroughADiscard) {
  const fs::path destination = movies_ / "Trip.mov";
  write(destination, "old");

  const StagingFile cancelled = made(destination);
  write(cancelled.url, "half");
  cancelled.discard();
  EXPECT_EQ(contentOf(destination), "old");
  EXPECT_FALSE(fs::exists(cancelled.directory));
  cancelled.discard();  // again: nothing left to remove, nothing fails

  const StagingFile finished = made(destination);
  write(finished.url, "new");
  EXPECT_EQ(contentOf(destination), "old");
  ASSERT_TRUE(finished.commit().has_value());
  EXPECT_EQ(contentOf(destination), "new");
  EXPECT_EQ(entries(movies_), 1u);
}

TEST_F(Staging, FallbackCopyWhenTheRenameFails) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "to a new path");
    const fs::path destination = movies_ / "Trip.mp4";
    fs::remove(destination);
    if (existing) write(destination, "old");
    const StagingFile staging = made(destination);
    write(staging.url, "new movie");
    ::chmod(staging.url.c_str(), 0640);

    ASSERT_TRUE(staging.commit(crossDevice).has_value());
    EXPECT_EQ(contentOf(destination), "new movie");
    EXPECT_EQ(fs::status(destination).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::exists(staging.directory));
    EXPECT_EQ(entries(movies_), 1u);  // no temporary copy left beside it
  }
}

TEST_F(Staging, FailedCommitKeepsTheOldFileAndReportsTheFirstError) {
  const fs::path destination = movies_ / "Trip.mp4";
  write(destination, "old");
  // The finished file is gone before the commit: neither the rename nor the copy can work.
  const StagingFile lost = made(destination);
  const auto result = lost.commit(crossDevice);
  ASSERT_FALSE(result.has_value());
  const std::string reason = std::make_error_code(std::errc::cross_device_link).message();
  EXPECT_EQ(result.error().errorDescription(),
            "Couldn't create the export file: " + reason + " (\u201CTrip.mp4\u201D).");
  EXPECT_EQ(contentOf(destination), "old");  // never removed ahead of a copy that fails
  EXPECT_EQ(entries(movies_), 1u);
  EXPECT_FALSE(fs::exists(lost.directory));
  lost.discard();

  // The destination's folder went away during the export.
  const fs::path gone = root_ / "Gone" / "Trip.mp4";
  fs::create_directories(gone.parent_path());
  const StagingFile orphan = made(gone);
  write(orphan.url, "new");
  fs::remove_all(gone.parent_path());
  const auto orphaned = orphan.commit();
  ASSERT_FALSE(orphaned.has_value());
  EXPECT_EQ(orphaned.error(),
            ExportError::cannotCreateOutput(fileErrorDescription(
                std::make_error_code(std::errc::no_such_file_or_directory), gone)));
  EXPECT_FALSE(fs::exists(orphan.directory));
}

// A folder of the test's own on a file system other than the one the test's folders are on:
// memory-backed shared storage is one on most machines. Empty where there is none.
fs::path folderOnAnotherFileSystem(const fs::path& than) {
  const fs::path shm = "/dev/shm";
  struct stat a {
  }, b{};
  if (::stat(shm.c_str(), &a) != 0 || ::stat(than.c_str(), &b) != 0 || a.st_dev == b.st_dev ||
      ::access(shm.c_str(), W_OK) != 0)
    return {};
  const fs::path folder = shm / ("staging-" + Uuid::random().text());
  fs::create_directories(folder);
  return folder;
}

TEST_F(Staging, ToAnotherFileSystem) {
  const fs::path folder = folderOnAnotherFileSystem(movies_);
  if (folder.empty()) GTEST_SKIP() << "no second file system to export to";
  const fs::path destination = folder / "Trip.mp4";
  write(destination, "old");

  const StagingFile staging = made(destination, movies_);
  write(staging.url, "new");
  const auto committed = staging.commit();
  EXPECT_TRUE(committed.has_value());
  EXPECT_EQ(contentOf(destination), "new");
  EXPECT_EQ(entries(folder), 1u);
  EXPECT_FALSE(fs::exists(staging.directory));
  fs::remove_all(folder);
}

// Without a folder given, the file is staged where a rename puts it in place: beside a
// destination on another file system than the cache's, hidden while it is written.
TEST_F(Staging, WithoutATemporaryDirectoryStagesOnTheDestinationsFileSystem) {
  const fs::path folder = folderOnAnotherFileSystem(cache_.parent_path());
  if (folder.empty()) GTEST_SKIP() << "no second file system to export to";
  const fs::path destination = folder / "Trip.mp4";
  write(destination, "old");

  const StagingFile staging = made(destination);
  EXPECT_EQ(staging.directory.parent_path(), folder);
  EXPECT_EQ(staging.directory.filename().string().rfind(".quorvale-export-", 0), 0u);
  write(staging.url, "new");
  EXPECT_EQ(contentOf(destination), "old");
  struct stat staged {
  }, placed{};
  ASSERT_EQ(::stat(staging.url.c_str(), &staged), 0);
  ASSERT_TRUE(staging.commit().has_value());
  ASSERT_EQ(::stat(destination.c_str(), &placed), 0);
  EXPECT_EQ(placed.st_ino, staged.st_ino) << "copied, not renamed into place";
  EXPECT_EQ(contentOf(destination), "new");
  EXPECT_EQ(entries(folder), 1u);
  EXPECT_EQ(entries(cache_), 0u);
  fs::remove_all(folder);
}

TEST_F(Staging, DiscardWithoutTheFolderRemovesOnlyTheFile) {
  const fs::path folder = root_ / "shared";
  fs::create_directories(folder);
  const StagingFile staging{folder / "a.mp4", folder, movies_ / "a.mp4", false};
  write(staging.url, "x");
  write(folder / "other", "kept");
  staging.discard();
  EXPECT_FALSE(fs::exists(staging.url));
  EXPECT_EQ(contentOf(folder / "other"), "kept");
  staging.removeOwnedDirectory();
  EXPECT_TRUE(fs::exists(folder));
}

}  // namespace
}  // namespace quorvale
