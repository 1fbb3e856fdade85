#include "core/export/export_staging_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/base/uuid.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/cleanup_owned_names.hpp"
#include "core/platform/system/environment_override.hpp"
#include "core/platform/system/killed_child_test_support.hpp"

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
  // The prefix the clean-ups and the tests' folder names go by.
  const std::size_t prefix = stagingFolderPrefix.size();
  ASSERT_EQ(name.size(), prefix + 36);
  EXPECT_TRUE(name.starts_with(stagingFolderPrefix));
  EXPECT_TRUE(isOwnedByACleanup(name));
  const auto id = Uuid::parse(name.substr(prefix));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->text(), name.substr(prefix));  // upper case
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

// A folder where nothing can be made: read-only for an ordinary user, immutable for root
// (whom permissions don't stop). Undone when it goes.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const fs::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      made_ = ::chmod(folder.c_str(), 0555) == 0;
      return;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      made_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  ~UnwritableFolder() {
    if (!made_) return;
    if (::geteuid() != 0) {
      ::chmod(folder_.c_str(), 0755);
      return;
    }
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
  }
  bool made() const { return made_; }

 private:
  fs::path folder_;
  bool made_ = false;
};

// The finished file could never be put there: the export fails before its first frame, with
// the message a failed commit gives, and leaves nothing anywhere.
TEST_F(Staging, ADestinationFolderThatCantTakeTheFileFailsAtOnce) {
  const fs::path locked = root_ / "Locked";
  fs::create_directories(locked);
  const UnwritableFolder unwritable(locked);
  if (!unwritable.made()) GTEST_SKIP() << "no way to make a folder unwritable here";
  const std::error_code refused = ::geteuid() == 0
                                      ? std::make_error_code(std::errc::operation_not_permitted)
                                      : std::make_error_code(std::errc::permission_denied);
  for (const std::optional<fs::path>& temporary :
       {std::optional<fs::path>(), std::optional(tmp_)}) {
    const auto staging = StagingFile::make(locked / "Trip.mp4", temporary);
    ASSERT_FALSE(staging.has_value());
    EXPECT_EQ(staging.error().errorDescription(),
              "Couldn't create the export file: " + refused.message() + " (\u201CTrip.mp4\u201D).");
    EXPECT_EQ(entries(locked), 0u);
    EXPECT_EQ(entries(cache_), 0u);
    EXPECT_EQ(entries(tmp_), 0u);
  }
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

// A destination that is a link stays one, to the new movie, whether the finished file is
// renamed or copied there.
TEST_F(Staging, ALinkAtTheDestinationLeadsToTheNewMovie) {
  const fs::path target = root_ / "Shared" / "Trip.mp4";
  fs::create_directories(target.parent_path());
  const fs::path link = movies_ / "Trip.mp4";
  for (const StagingFile::Move first :
       {StagingFile::Move{nullptr}, StagingFile::Move{crossDevice}}) {
    SCOPED_TRACE(first ? "copied" : "renamed");
    fs::remove(link);
    write(target, "old");
    fs::create_symlink(target, link);
    const StagingFile staging = made(link);
    write(staging.url, "new movie");
    ASSERT_TRUE((first ? staging.commit(first) : staging.commit()).has_value());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(target), "new movie");
    EXPECT_EQ(entries(target.parent_path()), 1u);
    EXPECT_EQ(entries(movies_), 1u);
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
  EXPECT_EQ(staging.directory.filename().string().rfind("." + std::string(stagingFolderPrefix), 0),
            0u);
  EXPECT_TRUE(isOwnedByACleanup(staging.directory.filename().string()));
  write(staging.url, "new");
  EXPECT_EQ(contentOf(destination), "old");
  // Named in the cache while it runs, so a launch after a crash finds it.
  EXPECT_EQ(fs::read_symlink(staging.note), staging.directory);
  struct stat staged {
  }, placed{};
  ASSERT_EQ(::stat(staging.url.c_str(), &staged), 0);
  ASSERT_TRUE(staging.commit().has_value());
  ASSERT_EQ(::stat(destination.c_str(), &placed), 0);
  EXPECT_EQ(placed.st_ino, staged.st_ino) << "copied, not renamed into place";
  EXPECT_EQ(contentOf(destination), "new");
  EXPECT_EQ(entries(folder), 1u);
  EXPECT_EQ(entries(cache_ / "Quorvale"), 0u);
  fs::remove_all(folder);
}

TEST_F(Staging, DiscardWithoutTheFolderRemovesOnlyTheFile) {
  const fs::path folder = root_ / "shared";
  fs::create_directories(folder);
  const StagingFile staging{.url = folder / "a.mp4",
                            .directory = folder,
                            .destination = movies_ / "a.mp4",
                            .ownsDirectory = false,
                            .note = {},
                            .lock = {}};
  write(staging.url, "x");
  write(folder / "other", "kept");
  staging.discard();
  EXPECT_FALSE(fs::exists(staging.url));
  EXPECT_EQ(contentOf(folder / "other"), "kept");
  staging.removeOwnedDirectory();
  EXPECT_TRUE(fs::exists(folder));
}

// The other side of the test below, run in a process of its own: an export's staging, with a
// partial movie in it, for the destination `QUORVALE_TEST_STAGE_FOR`. It names its folder on a
// line of its own and waits to be killed.
TEST(StagingChild, DISABLED_StagesAndWaits) {
  const char* destination = std::getenv("QUORVALE_TEST_STAGE_FOR");
  if (!destination) GTEST_SKIP() << "only run by AbandonedFoldersGoAndThoseOfRunningExportsStay";
  const auto staging = StagingFile::make(destination, std::nullopt);
  ASSERT_TRUE(staging.has_value());
  write(staging->url, "partial movie");
  const std::string line = "\n" + staging->directory.string() + "\n";
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
  ::alarm(60);  // never outlives a test that lost track of it
  for (;;) ::pause();
}

// A child process running the export above, with its staging folder.
class StagingChild {
 public:
  explicit StagingChild(const fs::path& destination) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string variable = "QUORVALE_TEST_STAGE_FOR=" + destination.string();
    std::vector<std::string> environment{variable};
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=StagingChild.DISABLED_StagesAndWaits";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string program = self;
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    if (posix_spawn(&child_.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
      child_.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    // The folder is the last line before the child waits.
    std::string output;
    char c = 0;
    while (child_.pid > 0 && ::read(channel[0], &c, 1) == 1) {
      output.push_back(c);
      const auto at = output.rfind(stagingFolderPrefix);
      if (c == '\n' && at != std::string::npos &&
          output.size() > at + stagingFolderPrefix.size() + 1) {
        const auto start = output.rfind('\n', output.size() - 2) + 1;
        folder_ = output.substr(start, output.size() - 1 - start);
        break;
      }
    }
    ::close(channel[0]);
  }
  StagingChild(const StagingChild&) = delete;
  StagingChild& operator=(const StagingChild&) = delete;
  ~StagingChild() { kill(); }

  const fs::path& folder() const { return folder_; }
  void kill() { child_.kill(); }

 private:
  fixtures::KilledChild child_;
  fs::path folder_;
};

TEST_F(Staging, AbandonedFoldersGoAndThoseOfRunningExportsStay) {
  StagingChild crashed(movies_ / "Crashed.mp4");
  StagingChild running(movies_ / "Running.mp4");
  ASSERT_FALSE(crashed.folder().empty());
  ASSERT_FALSE(running.folder().empty());
  // One staged beside its destination on another file system, hidden there.
  const fs::path elsewhere = folderOnAnotherFileSystem(cache_.parent_path());
  std::optional<StagingChild> hidden;
  if (!elsewhere.empty()) {
    hidden.emplace(elsewhere / "Hidden.mp4");
    ASSERT_EQ(hidden->folder().parent_path(), elsewhere);
    hidden->kill();
  }
  crashed.kill();
  // Left behind by the crash, partial movie and all.
  ASSERT_TRUE(fs::exists(crashed.folder() / "Crashed.mp4"));
  // An export of this process runs too, and the system's temporary folder holds a leftover.
  const StagingFile own = made(movies_ / "Own.mp4");
  write(own.url, "partial");
  fs::path leftover;
  {
    const StagingFile ended = made(movies_ / "Leftover.mp4", tmp_);
    write(ended.url, "partial");
    leftover = ended.directory;
  }  // gone without a commit or a discard
  const fs::path others = tmp_ / "someone-elses";
  fs::create_directories(others);

  // Each export cut short is told once, by where it was going.
  const auto sorted = [](std::vector<fs::path> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  std::vector<fs::path> cutShort = {movies_ / "Crashed.mp4", movies_ / "Leftover.mp4"};
  if (hidden) cutShort.push_back(elsewhere / "Hidden.mp4");
  EXPECT_EQ(sorted(StagingFile::removeAbandoned()), sorted(cutShort));
  EXPECT_FALSE(fs::exists(crashed.folder()));
  EXPECT_TRUE(fs::exists(running.folder() / "Running.mp4"));
  EXPECT_TRUE(fs::exists(own.url));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(others));

  // Once the running export's process goes, its folder goes at the next launch.
  running.kill();
  EXPECT_EQ(StagingFile::removeAbandoned(), std::vector<fs::path>{movies_ / "Running.mp4"});
  EXPECT_TRUE(StagingFile::removeAbandoned().empty());
  EXPECT_FALSE(fs::exists(running.folder()));
  EXPECT_TRUE(fs::exists(own.url));
  if (hidden) {
    EXPECT_FALSE(fs::exists(hidden->folder()));
    EXPECT_EQ(entries(elsewhere), 0u);
    fs::remove_all(elsewhere);
  }
  // Only this process's running export is left, its note for a hidden folder gone too.
  EXPECT_EQ(entries(StagingFile::userStagingParent()), 1u);
  own.discard();
}

}  // namespace
}  // namespace quorvale
