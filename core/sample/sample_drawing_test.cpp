#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/sample/sample_media_generator.hpp"

namespace quorvale {
namespace {

using SampleMediaGenerator::drawImage;

struct Expected {
  double red, green, blue;
};

double lerp(double a, double b, double x) {
  return (b - a) * x + a;
}

// The pixel at canvas coordinates (x, y), y counted upwards from the bottom edge.
const std::uint8_t* canvasPixel(const PixelImage& image, std::int32_t x, std::int32_t y) {
  return image.pixel(x, image.height() - 1 - y);
}

void expectColour(const std::uint8_t* pixel, const Expected& want, const char* where) {
  EXPECT_NEAR(pixel[0], want.red * 255, 1.5) << where;
  EXPECT_NEAR(pixel[1], want.green * 255, 1.5) << where;
  EXPECT_NEAR(pixel[2], want.blue * 255, 1.5) << where;
  EXPECT_EQ(pixel[3], 255) << where;
}

double brightness(const std::uint8_t* pixel) {
  return pixel[0] + pixel[1] + pixel[2];
}

TEST(SampleDrawing, SkyFollowsTheTimeOfDay) {
  constexpr std::int32_t width = 320, height = 180;
  const struct {
    const char* name;
    std::int64_t index, count;
    Expected horizon, top;
    double light;  // of the hills
  } cases[] = {
      {"sunrise", 0, 3, {0.95, 0.55, 0.25}, {0.05, 0.08, 0.25}, 0.4},
      {"noon", 1, 3, {0.7, 0.85, 0.98}, {0.2, 0.45, 0.85}, 1.0},
      {"sunset", 2, 3, {0.9, 0.35, 0.45}, {0.05, 0.08, 0.25}, 0.4},
      {"a single picture is noon", 0, 1, {0.7, 0.85, 0.98}, {0.2, 0.45, 0.85}, 1.0},
  };
  for (const auto& c : cases) {
    const PixelImage image = drawImage(c.index, c.count, width, height, false, false);
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    // The gradient runs from 0.25 H to H; pixels are sampled at their centres.
    const double topLocation = (height - 0.5 - 0.25 * height) / (0.75 * height);
    const double lowLocation = (72.5 - 0.25 * height) / (0.75 * height);
    const Expected top{lerp(c.horizon.red, c.top.red, topLocation),
                       lerp(c.horizon.green, c.top.green, topLocation),
                       lerp(c.horizon.blue, c.top.blue, topLocation)};
    const Expected low{lerp(c.horizon.red, c.top.red, lowLocation),
                       lerp(c.horizon.green, c.top.green, lowLocation),
                       lerp(c.horizon.blue, c.top.blue, lowLocation)};
    // Far from the sun: it stands in the middle only at noon, when the top corner is clear.
    const std::int32_t clearX = c.index == 0 && c.count == 3 ? width - 1 : 0;
    SCOPED_TRACE(c.name);
    expectColour(canvasPixel(image, clearX, height - 1), top, "top");
    expectColour(canvasPixel(image, width / 2 + 80, 72), low, "low sky");
    if (c.count == 1 || c.index == 1) expectColour(canvasPixel(image, 5, 72), low, "low sky left");
    // The front hills fill the bottom row.
    const double v = 0.12 * c.light;
    expectColour(canvasPixel(image, width / 2, 0), {0.6 * v, v, 0.7 * v}, "front hill");
  }
}

TEST(SampleDrawing, SunRisesOnTheLeftAndSetsOnTheRight) {
  constexpr std::int32_t width = 320, height = 180;
  // At noon the disc sits at (0.5 W, 0.82 H) in full colour.
  const PixelImage noon = drawImage(1, 3, width, height, false, false);
  expectColour(canvasPixel(noon, 160, 147), {1.0, 0.95, 0.75}, "sun at noon");

  // Low in the sky, the disc hides behind the hills but its glow shows above them.
  const PixelImage sunrise = drawImage(0, 3, width, height, false, false);
  const PixelImage sunset = drawImage(2, 3, width, height, false, false);
  const std::int32_t glowY = 66;  // just above the hills, 2.4 radii from the sun's centre
  const std::int32_t left = 26, right = 294;  // 0.08 W and 0.92 W
  EXPECT_GT(brightness(canvasPixel(sunrise, left, glowY)),
            brightness(canvasPixel(sunrise, right, glowY)) + 10);
  EXPECT_GT(brightness(canvasPixel(sunset, right, glowY)),
            brightness(canvasPixel(sunset, left, glowY)) + 10);
}

TEST(SampleDrawing, GrainAndLabelChangeOnlyWhatTheyCover) {
  constexpr std::int32_t width = 640, height = 360;
  const PixelImage plain = drawImage(0, 5, width, height, false, false);
  const PixelImage grainy = drawImage(0, 5, width, height, false, true);
  const PixelImage labelled = drawImage(0, 5, width, height, true, false);

  // Grain darkens every pixel by at most 16 % and adds at most 40 levels back.
  double plainSum = 0, grainySum = 0;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      plainSum += plain.pixel(x, y)[1];
      grainySum += grainy.pixel(x, y)[1];
    }
  EXPECT_NE(plainSum, grainySum);
  // The speckle's grey averages about 19.7 of 255.
  EXPECT_NEAR(grainySum / plainSum, (1.0 - 40.0 / 255.0) + 19.7 * width * height / plainSum, 0.01);
  // The tiles repeat every 512 pixels, counted from the bottom-left corner.
  for (std::int32_t x = 0; x < width - 512; x += 7) {
    const int a = grainy.pixel(x, height - 1)[0] - plain.pixel(x, height - 1)[0];
    const int b = grainy.pixel(x + 512, height - 1)[0] - plain.pixel(x + 512, height - 1)[0];
    EXPECT_NEAR(a, b, 1) << x;
  }

  // The label "001" sits in the bottom-left corner, starting at 0.04 W.
  std::int32_t changed = 0;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      if (std::memcmp(plain.pixel(x, y), labelled.pixel(x, y), 4) == 0) continue;
      ++changed;
      const std::int32_t canvasY = height - 1 - y;
      EXPECT_GE(x, 20) << "left of the label";
      EXPECT_LT(x, 160) << "right of the label";
      EXPECT_GE(canvasY, 5) << "below the baseline's descent";
      EXPECT_LT(canvasY, 18 + 30) << "above the label";
    }
  EXPECT_GT(changed, 100);
}

TEST(SampleDrawing, GrainTileIsAFaintGreySpeckle) {
  const PixelImage& tile = SampleMediaGenerator::grainTile();
  ASSERT_EQ(tile.width(), 512);
  ASSERT_EQ(tile.height(), 512);
  EXPECT_EQ(&tile, &SampleMediaGenerator::grainTile());
  double sum = 0;
  for (std::int32_t y = 0; y < 512; ++y)
    for (std::int32_t x = 0; x < 512; ++x) {
      const std::uint8_t* p = tile.pixel(x, y);
      ASSERT_EQ(p[3], 40);
      ASSERT_LE(p[0], 40);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
      sum += p[0];
    }
  EXPECT_NEAR(sum / (512.0 * 512.0), 19.8, 0.5);
}

TEST(SampleDrawing, DegenerateSizesStillGiveAPicture) {
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{0, -5}, std::pair{3, 1}}) {
    const PixelImage image = drawImage(0, 1, w, h, true, true);
    EXPECT_EQ(image.width(), std::max(w, 1));
    EXPECT_EQ(image.height(), std::max(h, 1));
  }
  // Indices beyond the count are drawn too, at times past sunset.
  EXPECT_FALSE(drawImage(7, 2, 8, 8, false, false).empty());
}

}  // namespace
}  // namespace quorvale
