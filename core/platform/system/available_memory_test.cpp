#include "core/platform/system/available_memory.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace quorvale {
namespace {

// Whether, in a child whose address space leaves `left` bytes beside what it has mapped, the
// figure is at most `most` and at least `least`.
bool availableInChildWithin(rlim_t left, std::int64_t least, std::int64_t most) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped + left, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    const std::optional<std::int64_t> available = availableMemoryBytes();
    ::_exit(available && *available >= least && *available <= most ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The figure follows the process's address-space limit, less what its threads will reserve:
// with 512 MiB left beside what is mapped, no more than that is available, and with a terabyte
// left, the system's own figure is.
TEST(AvailableMemory, IsBoundedByTheAddressSpaceLimit) {
  const std::optional<std::int64_t> unlimited = availableMemoryBytes();
  ASSERT_TRUE(unlimited.has_value());
  EXPECT_GT(*unlimited, 0);
  EXPECT_TRUE(availableInChildWithin(rlim_t{512} << 20, 0, std::int64_t{512} << 20));
  EXPECT_TRUE(availableInChildWithin(rlim_t{1} << 40, 1, std::int64_t{1} << 40));
}

}  // namespace
}  // namespace quorvale
