#include "core/platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string_view>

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
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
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
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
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

}  // namespace
}  // namespace quorvale
