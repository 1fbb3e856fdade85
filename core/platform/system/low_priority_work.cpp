#include "core/platform/system/low_priority_work.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace quorvale {

void lowerCurrentThreadPriority() {
  // On Linux a nice value belongs to the single thread named by its id, not to the process.
  constexpr int backgroundNice = 10;
  const auto thread = static_cast<id_t>(gettid());
  const int current = getpriority(PRIO_PROCESS, thread);
  if (current < backgroundNice) setpriority(PRIO_PROCESS, thread, backgroundNice);
}

}  // namespace quorvale
