#include "core/platform/files/file_writability.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "core/platform/files/atomic_file.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

// Both as the superuser (who may write anything) and as an ordinary user, a file's mode
// decides for its class; files of another owner can only be made by the superuser.
TEST(FileWritability, FollowsTheModeOfTheClassTheProcessFallsIn) {
  const fs::path folder = fs::temp_directory_path() / ("writability-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  constexpr uid_t nobody = 65534;
  const struct {
    const char* name;
    mode_t mode;
    std::optional<uid_t> owner;  // none: the process's own
    bool mayChange;
  } cases[] = {
      {"own, read and write", 0644, std::nullopt, true},
      {"own, read-only", 0444, std::nullopt, false},
      {"own, no bits but the owner's write", 0200, std::nullopt, true},
      {"own, others may write but not the owner", 0446, std::nullopt, false},
      {"another's, others may read", 0644, nobody, false},
      {"another's, others may write", 0666, nobody, true},
      {"another's, only its group may write", 0464, nobody, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner && ::geteuid() != 0) {
      std::printf("skipped \"%s\": only the superuser can give a file to another owner\n", c.name);
      continue;
    }
    const fs::path file = folder / "Walk.quorvale";
    fs::remove(file);
    std::ofstream(file) << "{}";
    if (c.owner) {
      ASSERT_EQ(::chown(file.c_str(), *c.owner, nobody), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    EXPECT_EQ(mayChangeFile(file), c.mayChange);
  }
  EXPECT_TRUE(mayChangeFile(folder / "not there.quorvale"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quorvale
