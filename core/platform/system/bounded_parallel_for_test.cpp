#include "core/platform/system/bounded_parallel_for.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

TEST(BoundedParallelFor, RunsEveryJobOnceAndNeverMoreAtOnceThanAllowed) {
  const struct {
    std::int64_t limit;
    std::size_t count;
    int wantInFlight;
  } cases[] = {
      {4, 10, 4}, {8, 3, 3}, {1, 5, 1}, {0, 5, 1}, {-7, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    std::mutex lock;
    std::condition_variable changed;
    int inFlight = 0;
    int most = 0;
    std::vector<int> runs(c.count, 0);
    bool onCaller = false;
    const auto caller = std::this_thread::get_id();

    boundedParallelFor(c.count, c.limit, [&](std::size_t i) {
      std::unique_lock guard(lock);
      ++runs[i];
      onCaller = onCaller || std::this_thread::get_id() == caller;
      most = std::max(most, ++inFlight);
      changed.notify_all();
      // Stay until as many jobs as allowed run together (or a while has passed), so a limit
      // that does not hold shows as more jobs in flight.
      changed.wait_for(guard, std::chrono::milliseconds(200),
                       [&] { return inFlight >= c.wantInFlight; });
      --inFlight;
    });

    EXPECT_EQ(runs, std::vector<int>(c.count, 1));
    EXPECT_EQ(most, c.wantInFlight);
    EXPECT_FALSE(onCaller);
  }
}

TEST(BoundedParallelFor, NothingToDoRunsNothing) {
  int runs = 0;
  boundedParallelFor(0, 4, [&](std::size_t) { ++runs; });
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace quorvale
