/*
 * Sets and reads this process's descriptor limit and finds out whether a given file is still open.
 * isClosedAgain joins the sandbox's own bookkeeping with a look at the real descriptors, since
 * either can show a leak that the other misses.
 */
#include "devmodes/selfcheck/sandbox/open_files.hpp"

#include <sys/resource.h>

#include <string>
#include <system_error>

#include "core/base/canonical_path.hpp"
#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"

namespace quorvale::devmodes::sandbox {

namespace fs = std::filesystem;

std::int64_t limitOpenFiles(std::int64_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  rlim_t soft = static_cast<rlim_t>(wanted);
  // setrlimit refuses a soft limit above the hard one: 2,079 wanted with a hard limit of 1,024
  // becomes 1,024.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < soft) soft = limit.rlim_max;
  limit.rlim_cur = soft;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  // Read again instead of assumed, so a refused change reports the limit that still holds.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  return limit.rlim_cur == RLIM_INFINITY ? INT64_MAX : static_cast<std::int64_t>(limit.rlim_cur);
}

std::string openFileCheck(std::int64_t limit) {
  return "the loose files outnumber what the system lets this process hold open at once (" +
         groupedCount(limit) + ")";
}

bool holdsDescriptorOn(const fs::path& file) {
  const std::string wanted = canonicalPath(file.string());
  std::error_code error;
  for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    // A descriptor can vanish between listing and reading; such an entry is skipped without ending
    // the search.
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (!linkError && target.string() == wanted) return true;
  }
  return false;
}

bool isClosedAgain(const SimulatedSandbox& sandbox, const fs::path& file) {
  return !sandbox.canRead(file) && sandbox.startedCount(file) == 0 && !holdsDescriptorOn(file);
}

}  // namespace quorvale::devmodes::sandbox
