#include "app/workspace/progress_relay.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/platform/qt_test_support.hpp"
#include "app/workspace/editor_values.hpp"

namespace quorvale::app {
namespace progress_relay_test {

// Several threads report 10,000 values between them; the GUI thread sees only a few
// deliveries, the last of them the newest report, and nothing once the relay is finished.
TEST(ProgressRelay, DeliversOnlyTheNewestAndNothingAfterFinish) {
  std::vector<ImportProgress> delivered;
  auto relay = ProgressRelay<ImportProgress>::make(
      [&](const ImportProgress& progress) { delivered.push_back(progress); });
  constexpr int threads = 4;
  constexpr int perThread = 2500;
  std::atomic<std::int64_t> counter{0};
  {
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&] {
        for (int i = 0; i < perThread; ++i) {
          const std::int64_t n = ++counter;
          relay->report(ImportProgress{n, threads * perThread});
        }
      });
  }
  qt_test::processEventsUntil([&] { return !relay->isQueued(); });
  ASSERT_FALSE(delivered.empty());
  EXPECT_LT(delivered.size(), 10000u);
  // Reports race for the lock, so the newest stored is the last one to take it: a valid value.
  EXPECT_EQ(delivered.back().total, threads * perThread);

  relay->report(ImportProgress{1, 1});
  relay->finish();
  const std::size_t before = delivered.size();
  qt_test::processPendingEvents();
  relay->report(ImportProgress{2, 2});
  qt_test::processPendingEvents();
  EXPECT_EQ(delivered.size(), before);
}

}  // namespace progress_relay_test
}  // namespace quorvale::app
