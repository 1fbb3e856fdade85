#pragma once

// Long background work (decoding a whole soundtrack) runs on a thread of its own at a lowered
// scheduling priority, so that it does not compete with rendering and interaction; the caller
// only waits for it.

#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace quorvale {

// Lowers the scheduling priority of the calling thread alone (best effort).
void lowerCurrentThreadPriority();

// Runs `work(stopToken)` on a new low-priority thread and returns its result. A stop requested
// on `stop`, before or during the work, reaches the work's token. When no thread can be
// started, the work runs on the calling thread instead.
template <class Work>
std::invoke_result_t<Work&, std::stop_token> runAtLowPriority(std::stop_token stop, Work&& work) {
  using Result = std::invoke_result_t<Work&, std::stop_token>;
  std::optional<Result> result;
  try {
    // The forwarding is in place before the worker starts, so a stop requested before the
    // call, or while the thread is starting, is never missed.
    std::stop_source workerStop;
    std::stop_callback forward(stop, [&workerStop] { workerStop.request_stop(); });
    std::thread worker([&] {
      lowerCurrentThreadPriority();
      result.emplace(work(workerStop.get_token()));
    });
    worker.join();
  } catch (const std::system_error&) {
    result.emplace(work(stop));
  }
  return std::move(*result);
}

}  // namespace quorvale
