#include "core/base/pixel_image.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvale {
namespace {

TEST(PixelImage, AllocatesAlignedClearedRowsAndComparesPixels) {
  PixelImage image = PixelImage::allocate(3, 2);
  ASSERT_FALSE(image.empty());
  EXPECT_GE(image.stride(), 12u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.data()) % 64, 0u);
  EXPECT_EQ(image.pixel(2, 1)[3], 0);

  PixelImage other = PixelImage::allocate(3, 2);
  EXPECT_EQ(image, other);
  other.row(1)[8] = 255;
  EXPECT_NE(image, other);
  EXPECT_TRUE(PixelImage::allocate(0, 5).empty());
  EXPECT_TRUE(PixelImage::allocate(5, -1).empty());
}

TEST(PixelImage, IdentityNamesOneAllocation) {
  const PixelImage a = PixelImage::allocate(4, 4);
  const PixelImage b = PixelImage::allocateUninitialized(4, 4);
  const PixelImage copy = a;
  EXPECT_NE(a.identity(), 0u);
  EXPECT_NE(a.identity(), b.identity());
  EXPECT_EQ(copy.identity(), a.identity());
  EXPECT_EQ(PixelImage().identity(), 0u);
  EXPECT_EQ(PixelImage::allocateUninitialized(0, 3).identity(), 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % 64, 0u);
  EXPECT_GE(b.stride(), 16u);
}

// Frame-sized pictures reuse the memory of dropped ones: a new picture must still come
// cleared, with its row padding defined, and must not share pixels with a picture still held.
TEST(PixelImage, LargePicturesMadeAfterDroppedOnesStartClean) {
  constexpr std::int32_t width = 1001;  // rows padded past their pixels
  constexpr std::int32_t height = 400;  // well over a mebibyte
  const auto dirty = [] {
    PixelImage image = PixelImage::allocate(width, height);
    std::memset(image.data(), 0xAB, image.byteCount());
    return image;
  };
  for (int round = 0; round < 3; ++round) (void)dirty();
  const PixelImage held = dirty();

  const PixelImage cleared = PixelImage::allocate(width, height);
  ASSERT_FALSE(cleared.empty());
  EXPECT_NE(cleared.data(), held.data());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cleared.data()) % 64, 0u);
  const auto bytes = cleared.bytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), std::uint8_t{0}),
            static_cast<std::ptrdiff_t>(bytes.size()));

  const PixelImage uninitialized = PixelImage::allocateUninitialized(width, height);
  const std::size_t rowBytes = std::size_t{width} * PixelImage::bytesPerPixel;
  ASSERT_GT(uninitialized.stride(), rowBytes);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::size_t x = rowBytes; x < uninitialized.stride(); ++x)
      ASSERT_EQ(uninitialized.row(y)[x], 0) << "padding of row " << y;
  EXPECT_EQ(std::count(held.bytes().begin(), held.bytes().end(), std::uint8_t{0xAB}),
            static_cast<std::ptrdiff_t>(held.byteCount()));
}

// What holds pictures can be checked to let them go: the count follows every copy, small and
// large, and the pages kept for reuse go back when asked.
TEST(PixelImage, CountsTheBytesItsPicturesHoldAndGivesBackTheKeptPages) {
  const std::int64_t before = PixelImage::heldBytes();
  {
    const PixelImage small = PixelImage::allocate(10, 10);
    PixelImage large = PixelImage::allocateUninitialized(1000, 400);
    const PixelImage copy = large;
    EXPECT_EQ(PixelImage::heldBytes() - before,
              static_cast<std::int64_t>(small.byteCount() + large.byteCount()));
    large = PixelImage();
    EXPECT_EQ(PixelImage::heldBytes() - before,
              static_cast<std::int64_t>(small.byteCount() + copy.byteCount()));
  }
  EXPECT_EQ(PixelImage::heldBytes(), before);
#if !defined(__SANITIZE_ADDRESS__)
  // The large one's pages wait for the next picture of its size.
  EXPECT_GT(PixelImage::bytesKeptForReuse(), 0);
#endif
  PixelImage::releaseKeptMemory();
  EXPECT_EQ(PixelImage::bytesKeptForReuse(), 0);
  EXPECT_FALSE(PixelImage::allocate(1000, 400).empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// How many of the picture's pages are in memory.
std::size_t residentPages(const PixelImage& image) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> states((image.byteCount() + page - 1) / page);
  if (::mincore(const_cast<std::uint8_t*>(image.data()), image.byteCount(), states.data()) != 0)
    return states.size() + 1;  // no answer: more than the picture has
  return static_cast<std::size_t>(
      std::count_if(states.begin(), states.end(), [](unsigned char s) { return (s & 1) != 0; }));
}
#endif

// A picture made for its rows to be written one after another (a photo as it decodes) is in
// memory only as far as they are: its pages are fresh (its row padding reads as zeros without
// being written), neither taken from the pages kept for reuse nor given back to them.
TEST(PixelImage, PicturesForRowsHoldOnlyThePagesOfTheRowsWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under the address checker every picture comes from the general allocator";
#else
  constexpr std::int32_t width = 1001;  // rows padded past their pixels
  constexpr std::int32_t height = 400;  // well over a mebibyte
  PixelImage::releaseKeptMemory();
  (void)PixelImage::allocateUninitialized(width, height);  // its pages wait for the next one
  const std::int64_t kept = PixelImage::bytesKeptForReuse();
  ASSERT_GT(kept, 0);
  {
    PixelImage image = PixelImage::allocateForRows(width, height);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(PixelImage::bytesKeptForReuse(), kept);
    EXPECT_EQ(residentPages(image), 0u);
    std::memset(image.row(0), 0xAB, std::size_t{width} * PixelImage::bytesPerPixel);
    EXPECT_LE(residentPages(image), 2u);
    const std::size_t rowBytes = std::size_t{width} * PixelImage::bytesPerPixel;
    for (const std::int32_t y : {0, height / 2, height - 1})
      for (std::size_t x = rowBytes; x < image.stride(); ++x)
        ASSERT_EQ(image.row(y)[x], 0) << "padding of row " << y;
  }
  EXPECT_EQ(PixelImage::bytesKeptForReuse(), kept);
  PixelImage::releaseKeptMemory();
#endif
}

}  // namespace
}  // namespace quorvale
