/*
 * Checks WorkQueue's promises about order, limits, cancelling and shutdown on real threads.
 * HeldJob occupies a worker at a known point, so a test can tell the running job from those still
 * waiting before it cancels or destroys the queue. Loops that poll for a result give up after 10
 * seconds, so a job that never runs fails the test there instead of hanging it.
 */
#include "app/work/work_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorvale::app {
namespace {

using namespace std::chrono_literals;

// A job that runs until its stop is requested or it is let go, and says which it was.
struct HeldJob {
  std::mutex mutex;
  // The _any variant, because std::condition_variable has no wait that takes a stop token.
  std::condition_variable_any wake;
  bool started = false, letGo = false, sawStop = false, ended = false;

  // The returned job captures this, so the HeldJob must stay in place until the job has returned.
  std::function<void(std::stop_token)> job() {
    return [this](std::stop_token stop) {
      std::unique_lock lock(mutex);
      started = true;
      wake.notify_all();
      // Returns once letGo is set or a stop is requested; the next line records which it was.
      wake.wait(lock, stop, [&] { return letGo; });
      sawStop = stop.stop_requested();
      ended = true;
    };
  }
  void waitUntilStarted() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [&] { return started; });
  }
  bool hasEnded() {
    std::lock_guard lock(mutex);
    return ended;
  }
};

TEST(WorkQueue, GoingAwayStopsTheRunningJobWaitsForItAndDropsTheRest) {
  HeldJob held;
  std::atomic<int> later{0};
  {
    // One thread only, so the second job has to wait behind the held one.
    WorkQueue queue(1);
    queue.post(held.job());
    queue.post([&] { ++later; });
    // Without this wait the queue could be destroyed before the held job started, and would drop
    // it with the rest.
    held.waitUntilStarted();
  }
  EXPECT_TRUE(held.hasEnded());  // joined, not left running
  // Read without the mutex: the queue's destructor has joined the worker that wrote it.
  EXPECT_TRUE(held.sawStop);
  EXPECT_EQ(later.load(), 0);
}

TEST(WorkQueue, CancellingStopsWhatRunsAndDropsWhatWaitsButLaterJobsRun) {
  HeldJob held;
  std::mutex mutex;
  std::vector<int> ran;
  // Starts as true, so the check below passes only if the later job ran and stored false.
  std::atomic<bool> laterStopped{true};
  WorkQueue queue(1);
  queue.post(held.job());
  queue.post([&] {
    std::lock_guard lock(mutex);
    ran.push_back(1);
  });
  held.waitUntilStarted();
  queue.cancel();
  std::atomic<bool> done{false};
  // cancel() has put a new stop source in place, so this job's token is not the one already
  // stopped.
  queue.post([&](std::stop_token stop) {
    laterStopped = stop.stop_requested();
    {
      std::lock_guard lock(mutex);
      ran.push_back(2);
    }
    done = true;
  });
  for (auto until = std::chrono::steady_clock::now() + 10s;
       !done && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(done.load());
  EXPECT_TRUE(held.sawStop);
  EXPECT_FALSE(laterStopped.load());
  std::lock_guard lock(mutex);
  EXPECT_EQ(ran, std::vector<int>{2});
}

// Threads that went idle take the jobs posted next, and as many more threads start as the jobs
// need, up to the limit.
TEST(WorkQueue, JobsPostedAtOnceRunSideBySideUpToTheLimitAfterEarlierJobs) {
  WorkQueue queue(3);
  HeldJob first;
  queue.post(first.job());
  first.waitUntilStarted();
  {
    // Set under the mutex, so the change cannot slip in between the job's test of letGo and its
    // going to sleep, where the notification would be lost.
    const std::lock_guard lock(first.mutex);
    first.letGo = true;
  }
  first.wake.notify_all();
  for (auto until = std::chrono::steady_clock::now() + 10s;
       !first.hasEnded() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(first.hasEnded());

  // One thread is idle now; three jobs held until all three run.
  std::mutex mutex;
  std::condition_variable_any together;
  int running = 0;
  for (int i = 0; i < 3; ++i)
    queue.post([&](std::stop_token stop) {
      std::unique_lock lock(mutex);
      ++running;
      together.notify_all();
      // No job gets past this until all three are in it; with two threads the count would stay at
      // 2.
      together.wait(lock, stop, [&] { return running == 3; });
    });
  std::unique_lock lock(mutex);
  EXPECT_TRUE(together.wait_for(lock, 10s, [&] { return running == 3; }));
}

TEST(WorkQueue, AfterShuttingDownNothingRunsAndJobsRunInPostingOrderBefore) {
  std::vector<int> ran;
  WorkQueue queue(1);
  for (int i = 0; i < 20; ++i) queue.post([&ran, i] { ran.push_back(i); });
  std::atomic<bool> last{false};
  queue.post([&] { last = true; });
  // With one thread and posting order kept, this last job runs after the other twenty. Waiting for
  // it matters because shutDown() drops jobs not yet started.
  for (auto until = std::chrono::steady_clock::now() + 10s;
       !last && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  queue.shutDown();
  queue.post([&ran] { ran.push_back(-1); });
  queue.shutDown();  // harmless twice
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  // A -1 at the end would mean that the job posted after the shutdown had run.
  EXPECT_EQ(ran, expected);
}

}  // namespace
}  // namespace quorvale::app
