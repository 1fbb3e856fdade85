/*
 * Exercises the limit and the descriptor search on the test process itself, and the file-count
 * check with made-up numbers. The closed-again test adds one obstacle at a time, first a
 * descriptor and then a started access, and removes it before the next, so each is seen to matter
 * alone.
 */
#include "devmodes/selfcheck/sandbox/open_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "devmodes/selfcheck/sandbox/reopen_phase.hpp"

namespace quorvale::devmodes::sandbox {
namespace {

namespace fs = std::filesystem;

TEST(OpenFiles, LowersTheSoftLimitAndReportsTheLimitInForce) {
  // The soft limit applies to the whole process, so the old values are kept and put back for the
  // tests that follow.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const std::int64_t hard =
      before.rlim_max == RLIM_INFINITY ? INT64_MAX : static_cast<std::int64_t>(before.rlim_max);
  EXPECT_EQ(limitOpenFiles(1500), std::min<std::int64_t>(1500, hard));
  // Beyond the hard limit the hard limit is what holds.
  if (hard < INT64_MAX) {
    // INT64_MAX stands for no hard limit here, and adding 1000 to it would overflow.
    EXPECT_EQ(limitOpenFiles(hard + 1000), hard);
  }
  ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST(OpenFiles, TheCheckPassesOnlyWhenLoosePhotosOutnumberTheLimit) {
  EXPECT_EQ(openFileCheck(2079),
            "the loose files outnumber what the system lets this process hold open at once "
            "(2,079)");
  // Equality isn't enough: 2,079 loose files could all be open at once, and 2,080 is the first
  // count that can't.
  const std::pair<std::int64_t, bool> cases[] = {{2079, false}, {2080, true}, {0, false}};
  for (const auto& [loose, passes] : cases) {
    selfcheck::SmokeChecks checks(-1);
    checkOpenFileCount(checks, loose, 2079);
    EXPECT_EQ(checks.passed(), passes ? 1 : 0) << loose;
  }
}

TEST(OpenFiles, AFileIsClosedAgainOnlyWithoutAccessOrDescriptor) {
  const fs::path root = fs::temp_directory_path() / ("sandbox-open-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "container");
  const fs::path photo = root / "photo.jpg";
  std::ofstream(photo) << "x";
  SimulatedSandbox sandbox(std::vector<fs::path>{root / "container"});

  EXPECT_TRUE(isClosedAgain(sandbox, photo));

  // Opened directly, without telling the sandbox object, so the descriptor search has to notice
  // it.
  const int fd = ::open(photo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(holdsDescriptorOn(photo));
  EXPECT_FALSE(isClosedAgain(sandbox, photo)) << "a descriptor is still held";
  ::close(fd);
  EXPECT_FALSE(holdsDescriptorOn(photo));

  ASSERT_TRUE(sandbox.startAccess(photo));
  EXPECT_FALSE(isClosedAgain(sandbox, photo)) << "its access is still started";
  sandbox.stopAccess(photo);
  EXPECT_TRUE(isClosedAgain(sandbox, photo));

  // Built without a container folder, this one restricts nothing, so canRead alone makes the
  // answer false.
  SimulatedSandbox outside;
  EXPECT_FALSE(isClosedAgain(outside, photo)) << "outside a sandbox everything stays readable";
  fs::remove_all(root);
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
