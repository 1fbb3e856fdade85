/*
 * Asks from eight threads at once whether libvips is usable, then creates a small black image to
 * show that a yes means operations really run.
 */
#include "core/platform/images/vips_runtime.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>
#include <vips/vips8>

namespace quorvale {
namespace {

TEST(VipsRuntime, StartsOnceFromManyThreads) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { EXPECT_TRUE(vipsIsReady()); });
  threads.clear();
  ASSERT_TRUE(vipsIsReady());
  // Started: an operation runs.
  const vips::VImage black = vips::VImage::black(3, 2);
  EXPECT_EQ(black.width(), 3);
  EXPECT_EQ(black.avg(), 0.0);
}

}  // namespace
}  // namespace quorvale
