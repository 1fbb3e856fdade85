/*
 * Checks the comparison on small one-colour pictures whose expected shares can be worked out by
 * hand, then the verdict on both sides of its limit.
 */
#include "devmodes/snapshots/pixel_difference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace quorvale::devmodes::snapshots {
namespace {

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(QColor(40, 80, 120, 200));
  return image;
}

TEST(PixelDifference, CountsPixelsWithAByteOffByThirteenOrMoreAlphaIncluded) {
  const QImage base = picture(8, 5);
  EXPECT_EQ(pixelDifference(base, base), 0.0);
  const struct {
    int channel;
    int delta;
    // One changed pixel among 8 × 5 is 1/40. The alpha of 200 goes to 212 (not counted), 213 or
    // 187 (both counted).
    double expected;
  } cases[] = {
      {3, 12, 0.0}, {3, 13, 1.0 / 40}, {3, -13, 1.0 / 40}, {0, 12, 0.0}, {1, 55, 1.0 / 40},
  };
  for (const auto& c : cases) {
    QImage other = base.copy();
    // Row 2, pixel 3, at four bytes a pixel; channel 3 is alpha.
    uchar* byte = other.scanLine(2) + 3 * 4 + c.channel;
    *byte = static_cast<uchar>(*byte + c.delta);
    EXPECT_DOUBLE_EQ(pixelDifference(base, other), c.expected)
        << "channel " << c.channel << " by " << c.delta;
  }
}

TEST(PixelDifference, PicturesOfOtherGeometryOrWithoutPixelsDifferEntirely) {
  const QImage base = picture(8, 5);
  EXPECT_EQ(pixelDifference(base, picture(9, 5)), 1.0);
  EXPECT_EQ(pixelDifference(base, picture(8, 6)), 1.0);
  EXPECT_EQ(pixelDifference(base, QImage()), 1.0);
  // The same pixels in rows of another length.
  QImage padded(8, 5, QImage::Format_RGBA8888);
  padded.fill(QColor(40, 80, 120, 200));
  std::vector<uchar> bytes(static_cast<std::size_t>(5 * 40));
  // Each row takes 32 bytes of pixels (8 × 4) and leaves 8 bytes of padding, so only the row
  // length differs from the base.
  for (int y = 0; y < 5; ++y) std::memcpy(bytes.data() + y * 40, base.constScanLine(y), 32);
  // This image borrows the buffer, so the vector must outlive it.
  const QImage wideRows(bytes.data(), 8, 5, 40, QImage::Format_RGBA8888);
  EXPECT_EQ(pixelDifference(base, wideRows), 1.0);
}

TEST(PixelDifference, TheLiveSwitchToleranceIsOneFiveHundredthAndNaNNeverPasses) {
  EXPECT_TRUE(isWithinLiveSwitchTolerance(0.0));
  EXPECT_TRUE(isWithinLiveSwitchTolerance(0.002));
  EXPECT_FALSE(isWithinLiveSwitchTolerance(0.0021));
  // Any ordered comparison with NaN is false.
  EXPECT_FALSE(isWithinLiveSwitchTolerance(std::nan("")));
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
