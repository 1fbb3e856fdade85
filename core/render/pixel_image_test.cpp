/*
 * Checks the buffer layout, comparison by content, and that an identity follows the allocation and
 * not the image object.
 */
#include "core/render/pixel_image.hpp"

#include <gtest/gtest.h>

#include <cstdint>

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
  // Byte 8 of a row is the first component of its third pixel, the last one before the padding, so
  // the comparison must reach the end of the row.
  other.row(1)[8] = 255;
  EXPECT_NE(image, other);
  EXPECT_TRUE(PixelImage::allocate(0, 5).empty());
  EXPECT_TRUE(PixelImage::allocate(5, -1).empty());
}

TEST(PixelImage, IdentityNamesOneAllocation) {
  const PixelImage a = PixelImage::allocate(4, 4);
  const PixelImage b = PixelImage::allocateUninitialized(4, 4);
  // A plain copy shares the buffer, and with it the identity.
  const PixelImage copy = a;
  EXPECT_NE(a.identity(), 0u);
  EXPECT_NE(a.identity(), b.identity());
  EXPECT_EQ(copy.identity(), a.identity());
  EXPECT_EQ(PixelImage().identity(), 0u);
  EXPECT_EQ(PixelImage::allocateUninitialized(0, 3).identity(), 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % 64, 0u);
  EXPECT_GE(b.stride(), 16u);
}

}  // namespace
}  // namespace quorvale
