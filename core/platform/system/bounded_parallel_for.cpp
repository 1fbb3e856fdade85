#include "core/platform/system/bounded_parallel_for.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvale {

void boundedParallelFor(std::size_t count, std::int64_t limit,
                        const std::function<void(std::size_t)>& job) {
  if (count == 0) return;
  const auto allowed = static_cast<std::size_t>(std::max<std::int64_t>(1, limit));
  const std::size_t threadCount = std::min(allowed, count);

  // Each worker takes the next index until none is left, so jobs start in order and a slow
  // one holds up only its own thread.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
  };
  std::vector<std::jthread> workers;
  workers.reserve(threadCount);
  try {
    while (workers.size() < threadCount) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for share the work; with none at all, it is done here.
    if (workers.empty()) work();
  }
}  // the workers join here

}  // namespace quorvale
