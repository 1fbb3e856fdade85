#include "core/platform/files/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform/system/killed_child_test_support.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("atomic-file-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST_F(AtomicFile, ReplacesContentAndKeepsPermissions) {
  const fs::path file = folder_ / "a.quorvale";
  constexpr std::string_view first = "first";
  ASSERT_TRUE(writeFileAtomically(file, first).has_value());
  EXPECT_EQ(readWholeFile(file).value(), "first");
  ::chmod(file.c_str(), 0600);

  constexpr std::string_view second = "second, longer";
  ASSERT_TRUE(writeFileAtomically(file, second).has_value());
  EXPECT_EQ(readWholeFile(file).value(), "second, longer");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

// The temporary's name is longer than the file's; names up to the longest a folder takes,
// cut inside a character or not, are still written and replaced, by writing and by copying.
TEST_F(AtomicFile, ReplacesNamesOfTheLongestLength) {
  const fs::path source = folder_ / "source";
  constexpr std::string_view copied = "copied";
  ASSERT_TRUE(writeFileAtomically(source, copied).has_value());
  const std::string eAcute = "\xC3\xA9";
  for (const std::string& name :
       {std::string(255, 'n'), std::string(250, 'n') + ".png",
        std::string(246, 'n') + eAcute + ".png", std::string(247, 'n') + eAcute + ".png"}) {
    SCOPED_TRACE(name.size());
    const fs::path file = folder_ / name;
    constexpr std::string_view first = "first";
    ASSERT_TRUE(writeFileAtomically(file, first).has_value());
    ASSERT_TRUE(writeFileAtomically(file, first).has_value());
    ASSERT_TRUE(copyFileAtomically(source, file).has_value());
    EXPECT_EQ(readWholeFile(file).value(), "copied");
    EXPECT_EQ(entries(), 2u);  // no temporary left behind
    fs::remove(file);
  }
}

TEST_F(AtomicFile, FailureLeavesTheOldFileIntact) {
  const fs::path file = folder_ / "b.quorvale";
  constexpr std::string_view original = "original";
  ASSERT_TRUE(writeFileAtomically(file, original).has_value());
  if (::geteuid() != 0) {  // root ignores folder permissions
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    constexpr std::string_view replacement = "replacement";
    EXPECT_FALSE(writeFileAtomically(file, replacement).has_value());
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(readWholeFile(file).value(), "original");
  }
  constexpr std::string_view text = "x";
  EXPECT_FALSE(writeFileAtomically(folder_ / "missing" / "c.quorvale", text).has_value());
  EXPECT_FALSE(readWholeFile(folder_ / "missing.quorvale").has_value());
  EXPECT_EQ(entries(), 1u);
}

// Content made while it is written lands whole, and a writer that gives up leaves the old file.
TEST_F(AtomicFile, PiecesLandWholeOrNotAtAll) {
  const fs::path file = folder_ / "p.quorvale";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("original")).has_value());
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const auto written = writeFileAtomicallyInPieces(file, [](const FilePieceWriter& write) {
    return write("new ") && write(std::string(1 << 20, 'x')) && write(" end");
  });
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(readWholeFile(file).value(), "new " + std::string(1 << 20, 'x') + " end");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  const auto abandoned = writeFileAtomicallyInPieces(
      file, [](const FilePieceWriter& write) { return write("half of it") && false; });
  ASSERT_FALSE(abandoned.has_value());
  EXPECT_EQ(abandoned.error(), std::make_error_code(std::errc::operation_canceled));
  EXPECT_EQ(readWholeFile(file).value().substr(0, 4), "new ");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, CopyReplacesWholeOrNotAtAll) {
  const fs::path source = folder_ / "new.mp4";
  const fs::path destination = folder_ / "old.mp4";
  // Larger than one read, so the copy loops.
  const std::string movie((std::size_t{1} << 20) * 3 + 17, 'm');
  ASSERT_TRUE(writeFileAtomically(source, movie).has_value());
  ::chmod(source.c_str(), 0640);
  constexpr std::string_view old = "old";
  ASSERT_TRUE(writeFileAtomically(destination, old).has_value());

  ASSERT_TRUE(copyFileAtomically(source, destination).has_value());
  EXPECT_EQ(readWholeFile(destination).value(), movie);
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 2u);

  // Sources that can't be copied leave the destination as it was and no temporary behind.
  fs::create_directories(folder_ / "folder");
  for (const fs::path& bad : {folder_ / "missing.mp4", folder_ / "folder"}) {
    EXPECT_FALSE(copyFileAtomically(bad, destination).has_value()) << bad;
    EXPECT_EQ(readWholeFile(destination).value(), movie);
  }
  EXPECT_EQ(entries(), 3u);
}

// A writer stopped by the file-size limit halfway through its temporary, first waiting there
// as a write at work does, then killed as a crash kills it.
TEST_F(AtomicFile, TemporariesOfKilledWritesGoAtTheNextWriteAndThoseAtWorkStay) {
  const fs::path file = folder_ / "Walk.quorvale";
  const auto write = [&](std::string_view text) {
    return writeFileAtomically(file, std::span<const char>(text.data(), text.size())).has_value();
  };
  ASSERT_TRUE(write("old"));
  // Names that only look like a temporary stay whatever happens; another file's temporary
  // stays through this file's writes.
  const std::vector<std::string> others = {".Walk.quorvale.tmp", "Walk.quorvale.AbC123",
                                           ".Walk.quorvale.AbC12!"};
  const fs::path anotherFiles = folder_ / ".Other.quorvale.AbC123";
  for (const auto& other : others) std::ofstream(folder_ / other) << "x";
  std::ofstream(anotherFiles) << "x";
  const auto temporaries = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".Walk.quorvale.") && name.size() == 21 &&
          std::find(others.begin(), others.end(), name) == others.end())
        found.push_back(entry.path());
    }
    return found;
  };

  fixtures::KilledChild writer;
  writer.pid = ::fork();
  if (writer.pid == 0) {
    ::signal(SIGXFSZ, [](int) {
      for (;;) ::pause();
    });
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string bytes(1 << 20, 'x');
    (void)writeFileAtomically(file, std::span<const char>(bytes.data(), bytes.size()));
    ::_exit(0);
  }
  ASSERT_GT(writer.pid, 0);
  std::error_code error;
  for (int i = 0; i < 1000; ++i) {
    const auto found = temporaries();
    if (found.size() == 1 && fs::file_size(found[0], error) == 4096) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(temporaries().size(), 1u);
  ASSERT_EQ(fs::file_size(temporaries()[0]), 4096u);

  EXPECT_TRUE(removeAbandonedTemporaries(file).empty());
  ASSERT_TRUE(write("new"));
  EXPECT_TRUE(fs::exists(anotherFiles));
  // The folder's sweep takes every file's abandoned temporaries, and still not one at work.
  EXPECT_EQ(removeAbandonedTemporariesIn(folder_), std::vector<fs::path>{anotherFiles});
  EXPECT_EQ(temporaries().size(), 1u);

  writer.kill();
  ASSERT_TRUE(write("newer"));
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(readWholeFile(file).value_or(""), "newer");
  for (const auto& other : others) EXPECT_TRUE(fs::exists(folder_ / other)) << other;
}

TEST_F(AtomicFile, ReadsOnlyRegularFilesAndNeverWaitsForAWriter) {
  const fs::path fifo = folder_ / "x.quorvale";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the read wait for a writer, this one comes after a while and hands it a text, so
  // a waiting read shows as a wrong answer rather than a test that never ends.
  std::jthread writer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ofstream(fifo) << "{}";
  });
  const auto read = readWholeFile(fifo);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), notARegularFile());
  // Open it for reading too, so the writer's wait ends.
  const int drain = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  ::close(drain);

  fs::create_directories(folder_ / "folder.quorvale");
  EXPECT_EQ(readWholeFile(folder_ / "folder.quorvale").error(),
            std::make_error_code(std::errc::is_a_directory));
  EXPECT_EQ(readWholeFile("/dev/null").error(), notARegularFile());
}

}  // namespace
}  // namespace quorvale
