/*
 * Checks the available-memory figure first in the test process as it stands, then in a forked
 * child under a lowered address-space limit, whose exit status carries the verdict back.
 */
#include "core/platform/available_memory.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace quorvale {
namespace {

// The figure follows the process's address-space limit: with 512 MiB left beside what is
// mapped, no more than that is available.
TEST(AvailableMemory, IsBoundedByTheAddressSpaceLimit) {
  const std::optional<std::int64_t> unlimited = availableMemoryBytes();
  ASSERT_TRUE(unlimited.has_value());
  EXPECT_GT(*unlimited, 0);

  // The limit binds a whole process, so only a child takes it on and later tests keep theirs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    // The first field of statm counts mapped pages: 5000 pages of 4096 bytes give 20480000.
    const rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    constexpr rlim_t left = rlim_t{512} << 20;
    const rlimit limit{mapped + left, RLIM_INFINITY};
    // Status 2 tells a refused limit from a wrong figure, which gives 1.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    const std::optional<std::int64_t> limited = availableMemoryBytes();
    const bool bounded = limited && *limited > 0 && *limited <= static_cast<std::int64_t>(left);
    ::_exit(bounded ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quorvale
