#include "core/platform/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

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
