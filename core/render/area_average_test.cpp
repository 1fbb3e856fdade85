#include "core/render/area_average.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "core/render/image_resampling.hpp"
#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace {

using testing_pictures::at;
using testing_pictures::Pixel;

// Random premultiplied pixels: colour never above alpha.
PixelImage noise(std::int32_t width, std::int32_t height, unsigned seed) {
  std::mt19937 random(seed);
  return testing_pictures::picture(width, height, [&](std::int32_t, std::int32_t) {
    const auto alpha = static_cast<std::uint8_t>(random() % 256);
    auto below = [&] { return static_cast<std::uint8_t>(random() % (alpha + 1u)); };
    return Pixel{below(), below(), below(), alpha};
  });
}

// The exact area average of output pixel (x, y) in floating point, as the reference.
std::array<double, 4> exactAverage(const PixelImage& image, std::int32_t width, std::int32_t height,
                                   std::int32_t x, std::int32_t y) {
  const double sx = static_cast<double>(image.width()) / width;
  const double sy = static_cast<double>(image.height()) / height;
  std::array<double, 4> sum{};
  for (std::int32_t j = static_cast<std::int32_t>(std::floor(y * sy));
       j < std::min<double>(image.height(), (y + 1) * sy); ++j)
    for (std::int32_t i = static_cast<std::int32_t>(std::floor(x * sx));
         i < std::min<double>(image.width(), (x + 1) * sx); ++i) {
      const double cover = (std::min((x + 1) * sx, i + 1.0) - std::max(x * sx, double(i))) *
                           (std::min((y + 1) * sy, j + 1.0) - std::max(y * sy, double(j)));
      for (int k = 0; k < 4; ++k) sum[static_cast<std::size_t>(k)] += cover * image.pixel(i, j)[k];
    }
  for (double& v : sum) v /= sx * sy;
  return sum;
}

TEST(AreaAverage, AgreesWithTheExactAverageAtEveryRatio) {
  const struct {
    std::int32_t fromW, fromH, toW, toH;
  } cases[] = {
      {3000, 20, 1620, 11},  // the ratio of a 24-megapixel photo fitted into 1080p
      {64, 64, 32, 32},      // whole halvings
      {100, 7, 99, 6},       // barely smaller
      {97, 80, 13, 5},       // large uneven steps
      {16, 12, 1, 1},        // down to one pixel at the deepest step
      {5, 5, 5, 5},          // unchanged size
  };
  for (const auto& c : cases) {
    const PixelImage image = noise(c.fromW, c.fromH, static_cast<unsigned>(c.fromW * 31 + c.toW));
    const PixelImage shrunk = areaAveraged(image, c.toW, c.toH);
    EXPECT_EQ(areaShrunk(image, c.toW, c.toH), shrunk);
    // Given row by row, as a decoder gives them (its rows a little wider), the same pixels.
    PixelImage streamed = PixelImage::allocateUninitialized(c.toW, c.toH);
    AreaAverageStream stream(c.fromW, c.fromH, streamed, image.stride());
    for (std::int32_t y = 0; y < c.fromH; ++y) {
      std::memcpy(stream.nextRow(), image.row(y), image.stride());
      stream.rowDone();
    }
    EXPECT_EQ(streamed, shrunk);
    ASSERT_EQ(shrunk.width(), c.toW);
    ASSERT_EQ(shrunk.height(), c.toH);
    double worst = 0;
    for (std::int32_t y = 0; y < c.toH; ++y)
      for (std::int32_t x = 0; x < c.toW; ++x) {
        const Pixel p = at(shrunk, x, y);
        const auto e = exactAverage(image, c.toW, c.toH, x, y);
        for (int k = 0; k < 4; ++k)
          worst = std::max(
              worst, std::abs(p[static_cast<std::size_t>(k)] - e[static_cast<std::size_t>(k)]));
        // Premultiplied colour stays within its alpha.
        EXPECT_LE(std::max({p[0], p[1], p[2]}), p[3]);
      }
    EXPECT_LE(worst, 1.5) << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH;
  }
}

TEST(AreaAverage, DeeperShrinksStillAverageTheWholeArea) {
  // Beyond the fixed-point weights' reach, shrinking still gives the mean of the area.
  const PixelImage image = noise(3000, 40, 7);
  const PixelImage shrunk = areaShrunk(image, 2, 1);
  for (std::int32_t x = 0; x < 2; ++x) {
    const auto e = exactAverage(image, 2, 1, x, 0);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(at(shrunk, x, 0)[static_cast<std::size_t>(k)], e[static_cast<std::size_t>(k)],
                  1.0);
  }
}

TEST(AreaAverage, UniformPicturesStayExactlyUniform) {
  for (const Pixel colour : {Pixel{255, 255, 255, 255}, Pixel{0, 0, 0, 0}, Pixel{17, 200, 3, 201}})
    for (const auto& [w, h] : {std::pair{1620, 9}, {188, 2}, {200, 17}}) {
      const PixelImage shrunk = areaAveraged(testing_pictures::uniform(3000, 17, colour), w, h);
      for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) ASSERT_EQ(at(shrunk, x, y), colour) << x << ", " << y;
    }
}

}  // namespace
}  // namespace quorvale
