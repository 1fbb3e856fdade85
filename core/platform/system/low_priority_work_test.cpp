/*
 * Runs small pieces of work through the low-priority runner and looks at what they see from
 * inside: their thread, its nice value and their stop token. The results come back as return
 * values, so passing those through is tested along the way.
 */
#include "core/platform/system/low_priority_work.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace quorvale {
namespace {

int currentThreadNice() {
  return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(LowPriorityWork, RunsOnALowerPriorityThreadAndReturnsTheResult) {
  const int callerNice = currentThreadNice();
  const auto caller = std::this_thread::get_id();
  const auto [sameThread, nice] = runAtLowPriority({}, [&](std::stop_token) {
    return std::pair(std::this_thread::get_id() == caller, currentThreadNice());
  });
  EXPECT_FALSE(sameThread);
  // At least 10 rather than exactly 10: a thread that starts at nice 15 is left there, since the
  // priority is only ever lowered.
  EXPECT_GE(nice, 10);
  EXPECT_EQ(currentThreadNice(), callerNice);  // the caller keeps its own priority
}

TEST(LowPriorityWork, AStopRequestedByTheCallerReachesTheWork) {
  // Requested before the work starts.
  std::stop_source early;
  early.request_stop();
  EXPECT_TRUE(runAtLowPriority(early.get_token(),
                               [](std::stop_token stop) { return stop.stop_requested(); }));

  // Requested while the work runs: the work waits for it (up to a generous limit).
  std::stop_source late;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    late.request_stop();
  });
  const bool stopped = runAtLowPriority(late.get_token(), [](std::stop_token stop) {
    // The deadline turns a stop that never arrives into a false result instead of an endless loop.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return stop.stop_requested();
  });
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace quorvale
