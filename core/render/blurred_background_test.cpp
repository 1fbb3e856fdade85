#include "core/render/blurred_background.hpp"

#include <gtest/gtest.h>

#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace {

using namespace testing_pictures;

TEST(BlurredBackground, ReductionLeavesAtLeastFourPixelsOfSigma) {
  const struct {
    double sigma;
    std::int32_t want;
  } cases[] = {{0, 1}, {7.9, 1}, {8, 2}, {16, 4}, {54, 8}, {63.9, 8}, {64, 16}, {270, 16}};
  for (const auto& c : cases) EXPECT_EQ(blurReduction(c.sigma), c.want) << c.sigma;
}

// A uniform photo blurs to itself, dimmed, to the very edges: the photo is extended, not
// faded into black.
TEST(BlurredBackground, UniformPhotosStayUniformToTheEdges) {
  const PixelImage photo = uniform(40, 30, {200, 100, 50, 255});
  for (const double radius : {0.0, 0.05, 0.25}) {
    SCOPED_TRACE(radius);
    const PixelImage background = makeBlurredBackground(photo, {}, {radius, 0.5}, 192, 108);
    ASSERT_EQ(background.width(), 192);
    ASSERT_EQ(background.height(), 108);
    EXPECT_LE(largestDifference(background, uniform(192, 108, {100, 50, 25, 255})), 1);
  }
}

TEST(BlurredBackground, DimAndColourApply) {
  const PixelImage photo = uniform(40, 30, {200, 100, 50, 255});
  EXPECT_EQ(makeBlurredBackground(photo, {}, {0.05, 1.0}, 64, 36), uniform(64, 36, {0, 0, 0, 255}));
  ColorAdjust greyed;
  greyed.saturation = -1;
  const PixelImage grey = makeBlurredBackground(photo, greyed, {0.05, 0.0}, 64, 36);
  const Pixel p = at(grey, 30, 20);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
}

// The photo covers the canvas (scaled by the larger side ratio, centred) and is blurred:
// a photo red on its left half and blue on its right fades from red to blue across.
TEST(BlurredBackground, CoversTheCanvasAndBlurs) {
  const PixelImage photo = picture(40, 40, [](std::int32_t x, std::int32_t) {
    return x < 20 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
  });
  const PixelImage sharp = makeBlurredBackground(photo, {}, {0.0, 0.0}, 160, 90);
  EXPECT_EQ(at(sharp, 10, 45), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(at(sharp, 150, 45), (Pixel{0, 0, 255, 255}));

  const PixelImage blurred = makeBlurredBackground(photo, {}, {0.1, 0.0}, 160, 90);
  int previousRed = 256;
  for (std::int32_t x = 0; x < 160; x += 8) {
    const Pixel p = at(blurred, x, 45);
    EXPECT_LE(p[0], previousRed) << x;
    previousRed = p[0];
    EXPECT_EQ(p[3], 255);
  }
  const Pixel middle = at(blurred, 80, 45);
  EXPECT_GT(middle[0], 60);
  EXPECT_GT(middle[2], 60);
}

TEST(BlurredBackground, EmptyPhotosGiveBlackAndEmptyCanvasesNothing) {
  EXPECT_EQ(makeBlurredBackground(PixelImage(), {}, {}, 32, 18), uniform(32, 18, {0, 0, 0, 255}));
  EXPECT_TRUE(makeBlurredBackground(uniform(4, 4, {9, 9, 9, 255}), {}, {}, 0, 18).empty());
}

}  // namespace
}  // namespace quorvale
