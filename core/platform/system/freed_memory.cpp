#include "core/platform/system/freed_memory.hpp"

#include <malloc.h>

#include "core/base/pixel_image.hpp"

namespace quorvale {

namespace {

constexpr int threshold = 1 << 20;

}  // namespace

void returnFreedMemoryPromptly() {
  // Setting either threshold stops the allocator from moving both by itself.
  ::mallopt(M_MMAP_THRESHOLD, threshold);
  ::mallopt(M_TRIM_THRESHOLD, threshold);
}

void releaseFreedMemory() {
  PixelImage::releaseKeptMemory();
  ::malloc_trim(0);
}

}  // namespace quorvale
