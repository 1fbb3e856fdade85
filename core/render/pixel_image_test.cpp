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
  other.row(1)[8] = 255;
  EXPECT_NE(image, other);
  EXPECT_TRUE(PixelImage::allocate(0, 5).empty());
  EXPECT_TRUE(PixelImage::allocate(5, -1).empty());
}

}  // namespace
}  // namespace quorvale
