/*
 * Holds the opening function and the check that opens nothing to the same answers. A table of
 * paths runs through both, and each must give the same error or none. A file without read
 * permission is tested apart, since that needs a user whom the mode can stop.
 */
#include "core/platform/files/regular_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/platform/files/scratch_folder.hpp"
#include "core/platform/system/pipe_test_support.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OpensOnlyRegularFilesWithoutWaiting) {
  const fixtures::ScratchFolder folder;
  const fs::path photo = folder.write("photo.txt", "bytes");
  fs::create_directories(folder / "folder");
  const fixtures::LateWrittenPipe pipe(folder / "pipe", "bytes");
  struct Case {
    fs::path path;
    std::error_code error;  // none: opens
  };
  // An empty error_code is false as a condition, which is how the loop tells the path that must
  // open from the refused ones.
  const std::vector<Case> cases{
      {photo, {}},
      {pipe.path(), notARegularFile()},
      {"/dev/zero", notARegularFile()},
      {folder / "folder", std::make_error_code(std::errc::is_a_directory)},
      {folder / "missing", std::make_error_code(std::errc::no_such_file_or_directory)},
      {fs::path(), std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto opened = openRegularFile(c.path);
    const auto problem = regularFileProblem(c.path);
    if (!c.error) {
      ASSERT_TRUE(opened.has_value());
      // The file was opened with O_NONBLOCK, so this fails if the flag isn't cleared before the
      // descriptor is returned.
      EXPECT_EQ(::fcntl(opened->get(), F_GETFL) & O_NONBLOCK, 0);
      EXPECT_FALSE(problem.has_value());
    } else {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error(), c.error);
      EXPECT_EQ(problem, c.error);
    }
  }
  EXPECT_EQ(notARegularFile().message(), "Not a regular file");
}

TEST(RegularFile, ProblemIncludesAFileThatCantBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file whatever its mode";
  const fixtures::ScratchFolder folder;
  const fs::path locked = folder.write("locked.wav", "x");
  fs::permissions(locked, fs::perms::none);
  // The type test passes here, because stat needs no read permission on the file itself; the
  // refusal comes from the access test after it.
  EXPECT_EQ(regularFileProblem(locked), std::make_error_code(std::errc::permission_denied));
}

}  // namespace
}  // namespace quorvale
