#include "app/work/progress_relay.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/platform/qt_test_support.hpp"

namespace quorvale::app {
namespace progress_relay_test {

// A progress report as the import's and the export's relays carry them.
struct Progress {
  std::int64_t completed = 0;
  std::int64_t total = 0;
};

// Several threads report 10,000 values between them; the GUI thread sees only a few
// deliveries, the last of them the newest report, and nothing once the relay is finished.
TEST(ProgressRelay, DeliversOnlyTheNewestAndNothingAfterFinish) {
  std::vector<Progress> delivered;
  auto relay = ProgressRelay<Progress>::make(
      [&](const Progress& progress) { delivered.push_back(progress); });
  constexpr int threads = 4;
  constexpr int perThread = 2500;
  std::atomic<std::int64_t> counter{0};
  {
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&] {
        for (int i = 0; i < perThread; ++i) {
          const std::int64_t n = ++counter;
          relay->report(Progress{n, threads * perThread});
        }
      });
  }
  qt_test::processEventsUntil([&] { return !relay->isQueued(); });
  ASSERT_FALSE(delivered.empty());
  EXPECT_LT(delivered.size(), 10000u);
  // Reports race for the lock, so the newest stored is the last one to take it: a valid value.
  EXPECT_EQ(delivered.back().total, threads * perThread);

  relay->report(Progress{1, 1});
  relay->finish();
  const std::size_t before = delivered.size();
  qt_test::processPendingEvents();
  relay->report(Progress{2, 2});
  qt_test::processPendingEvents();
  EXPECT_EQ(delivered.size(), before);
}

}  // namespace progress_relay_test
}  // namespace quorvale::app
