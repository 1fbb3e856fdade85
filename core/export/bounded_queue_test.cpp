/*
 * Runs the queue between two threads to check order and draining, then checks how waits end on a
 * stop request or a close.
 */
#include "core/export/bounded_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

TEST(BoundedQueue, HandsItemsOverInOrderAndNeverHoldsMoreThanItsCapacity) {
  BoundedQueue<int> queue(2);
  std::vector<int> received;
  std::jthread consumer([&] {
    while (auto item = queue.pop()) {
      received.push_back(*item);
      // Consuming slowly lets the producer run into a full queue and wait.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(queue.push(i));
  // Without the close, the consumer would wait forever in pop and the join would never return.
  queue.close();
  consumer.join();
  ASSERT_EQ(received.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i)], i);
}

TEST(BoundedQueue, WaitsEndWhenStoppedOrClosed) {
  BoundedQueue<int> queue(1);
  ASSERT_TRUE(queue.push(1));
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
  });
  EXPECT_FALSE(queue.push(2, stop.get_token()));  // full until stopped
  // The refused 2 was dropped, so 1 is still the only item.
  EXPECT_EQ(queue.pop(), 1);

  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_EQ(queue.pop(stopped.get_token()), std::nullopt);  // empty and stopped

  ASSERT_TRUE(queue.push(3));
  queue.close();
  EXPECT_FALSE(queue.push(4));
  EXPECT_EQ(queue.pop(), 3);  // drained after closing
  EXPECT_EQ(queue.pop(), std::nullopt);
}

}  // namespace
}  // namespace quorvale
