#include "core/platform/vips_runtime.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>
#include <vips/vips8>

// Fontconfig, under Pango inside libvips' text drawing, keeps the font patterns it resolves for
// the life of the process in ways the leak checker cannot follow; their amount does not grow
// with the number of texts drawn. Only used when the tests run under the leak checker.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace quorvale {
namespace {

TEST(VipsRuntime, StartsOnceFromManyThreads) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { ensureVipsStarted(); });
  threads.clear();
  ensureVipsStarted();
  // Started: an operation runs.
  const vips::VImage black = vips::VImage::black(3, 2);
  EXPECT_EQ(black.width(), 3);
  EXPECT_EQ(black.avg(), 0.0);
}

}  // namespace
}  // namespace quorvale
