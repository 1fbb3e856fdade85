#include "core/render/image_resampling.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace image_resampling_test {

using namespace testing_pictures;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The picture drawn through the placement onto a transparent canvas.
PixelImage drawn(const PixelImage& source, const Affine& placement, std::int32_t width,
                 std::int32_t height, WarpEdges edges = WarpEdges::transparent) {
  PixelImage canvas = PixelImage::allocate(width, height);
  WarpedImage(source, placement, width, height, edges).drawOver(canvas, 0, height);
  return canvas;
}

TEST(ImageResampling, ShrinkSizeFollowsTheSmallestAndLargestScale) {
  const struct {
    const char* name;
    Affine placement;
    double least, most;
    PictureSize want;
  } cases[] = {
      {"drawn at half size", Affine::scaling(0.5, 0.5), 1, 1, {1000, 500}},
      {"drawn at 0.8: sharp enough", Affine::scaling(0.8, 0.8), 1, 1, {2000, 1000}},
      {"enlarged", Affine::scaling(3, 3), 1, 1, {2000, 1000}},
      // A zoom from 0.6 to 0.78: one copy sized for the largest zoom.
      {"zooming", Affine::scaling(0.6, 0.6), 1, 1.3, {1560, 780}},
      // The same clip at its largest zoom asks for the same copy.
      {"zooming, later frame", Affine::scaling(0.78, 0.78), 1 / 1.3, 1, {1560, 780}},
      // Smallest scale 0.7, largest 1.1: shrunk, but never enlarged.
      {"zoom reaching past 1", Affine::scaling(0.7, 0.7), 1, 1.1 / 0.7, {2000, 1000}},
      {"each axis on its own", Affine::scaling(0.25, 2), 1, 1, {500, 1000}},
      {"turned a quarter", Affine::rotation(90).then(Affine::scaling(0.5, 0.5)), 1, 1, {1000, 500}},
      {"mirrored", Affine::scaling(-0.5, 0.5), 1, 1, {1000, 500}},
      {"vanishingly small", Affine::scaling(1e-9, 1e-9), 1, 1, {1, 1}},
      {"not finite", Affine::scaling(nan, 0.5), 1, 1, {2000, 1000}},
      {"nonsense range", Affine::scaling(0.5, 0.5), nan, -inf, {1000, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shrinkSize({2000, 1000}, c.placement, c.least, c.most), c.want);
  }
  EXPECT_EQ(shrinkSize({0, 0}, Affine::scaling(0.1, 0.1), 1, 1), (PictureSize{0, 0}));
}

TEST(ImageResampling, AreaShrinkAveragesAndRefusesToEnlarge) {
  const PixelImage checks = picture(8, 4, [](std::int32_t x, std::int32_t y) {
    const auto v = static_cast<std::uint8_t>((x + y) % 2 == 0 ? 255 : 0);
    return Pixel{v, v, v, 255};
  });
  const PixelImage half = areaShrunk(checks, 4, 2);
  ASSERT_EQ(half.width(), 4);
  ASSERT_EQ(half.height(), 2);
  for (std::int32_t y = 0; y < 2; ++y)
    for (std::int32_t x = 0; x < 4; ++x)
      EXPECT_LE(difference(at(half, x, y), {128, 128, 128, 255}), 1);
  EXPECT_EQ(areaShrunk(checks, 8, 4).data(), checks.data());
  EXPECT_EQ(areaShrunk(checks, 16, 16).data(), checks.data());
  EXPECT_EQ(areaShrunk(checks, 0, 2).data(), checks.data());
}

TEST(ImageResampling, BlurKeepsUniformPicturesAndSpreadsEdges) {
  const PixelImage flat = uniform(20, 10, {30, 60, 90, 255});
  EXPECT_LE(largestDifference(gaussianBlurred(flat, 4), flat), 0);
  EXPECT_EQ(gaussianBlurred(flat, 0).data(), flat.data());
  EXPECT_EQ(gaussianBlurred(flat, nan).data(), flat.data());

  const PixelImage edge = picture(20, 1, [](std::int32_t x, std::int32_t) {
    return x < 10 ? Pixel{0, 0, 0, 255} : Pixel{200, 200, 200, 255};
  });
  const PixelImage soft = gaussianBlurred(edge, 2);
  EXPECT_GT(at(soft, 9, 0)[0], 20);
  EXPECT_LT(at(soft, 10, 0)[0], 180);
  EXPECT_EQ(at(soft, 0, 0)[0], 0);
}

TEST(ImageResampling, WholePixelMovesCopyExactly) {
  const PixelImage source = distinctPixels(10, 6);
  // y up: 3 right and 2 up moves pixel (x, y) from the top to (x + 3, y − 2).
  const PixelImage moved = drawn(source, Affine::translation(3, 2), 16, 8);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 16; ++x) {
      // The source, 6 rows high, moved 2 up on a canvas 8 high: its rows are the top six.
      const std::int32_t sx = x - 3, sy = y;
      const bool inside = sx >= 0 && sx < 10 && sy >= 0 && sy < 6;
      EXPECT_EQ(at(moved, x, y), inside ? at(source, sx, sy) : (Pixel{0, 0, 0, 0}))
          << x << "," << y;
    }
}

TEST(ImageResampling, FractionalMovesMixNeighbours) {
  const PixelImage source = picture(4, 1, [](std::int32_t x, std::int32_t) {
    return Pixel{static_cast<std::uint8_t>(x * 80), 0, 0, 255};
  });
  const PixelImage moved = drawn(source, Affine::translation(0.5, 0), 6, 1);
  // Half of pixel x − 1 and half of pixel x; beyond the ends half of a transparent pixel.
  EXPECT_EQ(at(moved, 0, 0), (Pixel{0, 0, 0, 128}));
  EXPECT_EQ(at(moved, 1, 0), (Pixel{40, 0, 0, 255}));
  EXPECT_EQ(at(moved, 3, 0), (Pixel{200, 0, 0, 255}));
  EXPECT_EQ(at(moved, 4, 0), (Pixel{120, 0, 0, 128}));
  EXPECT_EQ(at(moved, 5, 0), (Pixel{0, 0, 0, 0}));
}

// The move loop of our own and the general warp sample alike.
TEST(ImageResampling, MovesAgreeWithTheGeneralWarp) {
  const PixelImage source = distinctPixels(40, 30);
  for (const auto& [dx, dy] :
       {std::pair{10.3, 4.6}, std::pair{-2.75, 0.125}, std::pair{0.5, -7.5}}) {
    SCOPED_TRACE(testing::Message() << dx << ", " << dy);
    const PixelImage moved = drawn(source, Affine::translation(dx, dy), 48, 36);
    // A scale a hair away from 1 takes the general path.
    const Affine almost = Affine::scaling(1.0001, 1.0001).then(Affine::translation(dx, dy));
    const PixelImage warped = drawn(source, almost, 48, 36);
    EXPECT_LE(largestDifference(moved, warped), 8);
    EXPECT_LT(totalDifference(moved, warped), 48 * 36 * 4);
  }
}

TEST(ImageResampling, ScaledPicturesCoverTheirPlaceWithSoftEdges) {
  const PixelImage source = uniform(10, 10, {0, 200, 0, 255});
  // Twice the size, its bottom-left corner at (5.5, 4) in y-up canvas pixels.
  const PixelImage out =
      drawn(source, Affine::scaling(2, 2).then(Affine::translation(5.5, 4)), 40, 30);
  // Rows from the top: the picture spans y-up 4...24, i.e. rows 6...26.
  EXPECT_EQ(at(out, 15, 15), (Pixel{0, 200, 0, 255}));
  EXPECT_EQ(at(out, 3, 15), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(at(out, 15, 2), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(at(out, 35, 15), (Pixel{0, 0, 0, 0}));
  // The left edge falls in the middle of column 5: partly covered, in premultiplied terms.
  const Pixel edge = at(out, 5, 15);
  EXPECT_GT(edge[3], 0);
  EXPECT_LT(edge[3], 255);
  EXPECT_LE(edge[1], edge[3]);
}

TEST(ImageResampling, ExtendedEdgesReachTheWholeCanvas) {
  const PixelImage source = picture(2, 1, [](std::int32_t x, std::int32_t) {
    return x == 0 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
  });
  for (const Affine& placement :
       {Affine::translation(4, 3), Affine::scaling(3, 2).then(Affine::translation(4, 3))}) {
    const PixelImage out = drawn(source, placement, 12, 8, WarpEdges::extended);
    for (std::int32_t y = 0; y < 8; ++y) {
      EXPECT_EQ(at(out, 0, y), (Pixel{255, 0, 0, 255}));
      EXPECT_EQ(at(out, 11, y), (Pixel{0, 0, 255, 255}));
    }
  }
}

TEST(ImageResampling, DrawsOverABackdropIntoEveryPixel) {
  const PixelImage source = uniform(4, 4, {100, 0, 0, 255});
  const PixelImage backdrop = uniform(10, 6, {0, 0, 50, 255});
  PixelImage canvas = PixelImage::allocateUninitialized(10, 6);
  const WarpedImage placed(source, Affine::translation(2, 1), 10, 6, WarpEdges::transparent);
  placed.drawOver(canvas, 0, 6, WarpedImage::Backdrop::picture(backdrop));
  EXPECT_EQ(at(canvas, 3, 2), (Pixel{100, 0, 0, 255}));
  EXPECT_EQ(at(canvas, 0, 0), (Pixel{0, 0, 50, 255}));
  EXPECT_EQ(at(canvas, 9, 5), (Pixel{0, 0, 50, 255}));

  // A picture that draws nothing still lays down the backdrop colour.
  WarpedImage().drawOver(canvas, 0, 6, WarpedImage::Backdrop::fill({1, 2, 3, 4}));
  EXPECT_EQ(largestDifference(canvas, uniform(10, 6, {1, 2, 3, 4})), 0);
}

// Placements that cannot be drawn leave the canvas alone instead of failing.
TEST(ImageResampling, DegeneratePlacementsDrawNothing) {
  const PixelImage source = distinctPixels(16, 16);
  const struct {
    const char* name;
    Affine placement;
  } cases[] = {
      {"singular", Affine::scaling(0, 1)},
      {"zero map", {0, 0, 0, 0, 0, 0}},
      {"not a number", Affine::translation(nan, 3)},
      {"infinite", Affine::scaling(inf, inf)},
      {"far away", Affine::translation(1e15, -1e15)},
      {"vanishingly small", Affine::scaling(1e-12, 1e-12).then(Affine::translation(5, 5))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelImage out = drawn(source, c.placement, 20, 20);
    EXPECT_EQ(out, PixelImage::allocate(20, 20));
  }
  // Enormous enlargements draw one pixel's colour across the canvas, nothing worse.
  const PixelImage huge =
      drawn(source, Affine::scaling(1e12, 1e12).then(Affine::translation(-5e12, -5e12)), 20, 20);
  EXPECT_EQ(at(huge, 0, 0), at(huge, 19, 19));

  PixelImage wrongSize = PixelImage::allocate(5, 5);
  WarpedImage(source, Affine::identity(), 20, 20, WarpEdges::transparent).drawOver(wrongSize, 0, 5);
  EXPECT_EQ(wrongSize, PixelImage::allocate(5, 5));
  EXPECT_TRUE(
      WarpedImage(PixelImage(), Affine::identity(), 20, 20, WarpEdges::transparent).drawsNothing());
  EXPECT_TRUE(
      WarpedImage(source, Affine::identity(), 0, -3, WarpEdges::transparent).drawsNothing());
}

}  // namespace image_resampling_test
}  // namespace quorvale
