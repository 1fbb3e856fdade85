/*
 * Compares the row functions with floating-point formulas on random rows, then checks exact
 * results at the limits of their factors, the colour and weight conversions, and the split into
 * bands. Rows of seven pixels send every comparison through both the vector loop and the scalar
 * tail. The random rows mix opaque and empty pixels within the group of four, so the shortcuts for
 * uniform groups are reached only by the constant rows in the test of exact ends.
 */
#include "core/render/pixel_loops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace quorvale {
namespace {

// Seven pixels: four go through the wide loop, three through the tail.
constexpr std::int32_t count = 7;

// The seed fixes the row, so a failure can be repeated. Alphas run 255, 0, random, 255 through the
// vector group and 0, random, 255 through the tail.
std::vector<std::uint8_t> randomPremultiplied(std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<std::uint8_t> pixels(4 * count);
  for (std::int32_t i = 0; i < count; ++i) {
    // Opaque, transparent and translucent pixels in turn.
    const int alpha = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : static_cast<int>(generator() % 256);
    for (int c = 0; c < 3; ++c)
      pixels[4 * i + c] = static_cast<std::uint8_t>(alpha == 0 ? 0 : generator() % (alpha + 1));
    pixels[4 * i + 3] = static_cast<std::uint8_t>(alpha);
  }
  return pixels;
}

// Each row function against the same arithmetic in doubles, every component within one step.
TEST(PixelLoops, RowFunctionsMatchTheirFormulas) {
  using Reference = std::function<double(const std::uint8_t* a, const std::uint8_t* b, int c)>;
  using Run = std::function<void(std::uint8_t * dst, const std::uint8_t* a, const std::uint8_t* b)>;
  // Each case pairs a run over a whole row with a reference for one component of one pixel, where
  // `a` is the upper or first row and `b` the lower or second.
  const struct {
    const char* name;
    Run run;
    Reference reference;
  } cases[] = {
      {"over",
       [](auto* d, auto* a, auto* b) {
         // `overRow` blends in place, so the lower row has to be in the destination beforehand.
         std::copy(b, b + 4 * count, d);
         overRow(d, a, count);
       },
       [](auto* a, auto* b, int c) { return a[c] + b[c] * (255.0 - a[3]) / 255.0; }},
      {"overOnto", [](auto* d, auto* a, auto* b) { overRowOnto(d, a, b, count); },
       [](auto* a, auto* b, int c) { return a[c] + b[c] * (255.0 - a[3]) / 255.0; }},
      {"overCovered",
       [](auto* d, auto* a, auto* b) {
         std::copy(b, b + 4 * count, d);
         overRowCovered(d, a, count, 96);
       },
       [](auto* a, auto* b, int c) {
         // The function rounds the covered source to whole steps before blending. The reference
         // does the same, so the tolerance only has to absorb the final rounding.
         const auto covered = [](double v) { return std::floor(v * 96 / 256.0 + 0.5); };
         return covered(a[c]) + b[c] * (255.0 - covered(a[3])) / 255.0;
       }},
      {"mix", [](auto* d, auto* a, auto* b) { mixRows(d, a, b, count, 64); },
       [](auto* a, auto* b, int c) { return a[c] * 0.75 + b[c] * 0.25; }},
      {"mixWithPixel",
       [](auto* d, auto* a, auto*) {
         mixRowWithPixel(d, a, {10, 20, 30, 40}, count, 200);
       },
       [](auto* a, auto*, int c) { return a[c] * 56 / 256.0 + (10.0 + 10 * c) * 200 / 256.0; }},
      {"scaleColor", [](auto* d, auto* a, auto*) { scaleColorRow(d, a, count, 128); },
       [](auto* a, auto*, int c) { return c == 3 ? a[3] : a[c] * 0.5; }},
      {"scale", [](auto* d, auto* a, auto*) { scaleRow(d, a, count, 77); },
       [](auto* a, auto*, int c) { return a[c] * 77 / 256.0; }},
  };
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const auto a = randomPremultiplied(seed);
    // The offset keeps the seeds of b, 101 to 120, apart from those of a, 1 to 20.
    const auto b = randomPremultiplied(seed + 100);
    for (const auto& testCase : cases) {
      SCOPED_TRACE(testing::Message() << testCase.name << " seed " << seed);
      std::vector<std::uint8_t> out(4 * count);
      testCase.run(out.data(), a.data(), b.data());
      for (std::int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(out[4 * i + c], testCase.reference(&a[4 * i], &b[4 * i], c), 1.0)
              << "pixel " << i << " component " << c;
    }
  }
}

TEST(PixelLoops, EndsOfTheRangesAreExact) {
  const auto a = randomPremultiplied(5);
  const auto b = randomPremultiplied(6);
  std::vector<std::uint8_t> out(4 * count);
  // At weight 0 or 256 one product vanishes and the other is a whole multiple of 256, so the added
  // 128 is shifted out and equality can be exact.
  mixRows(out.data(), a.data(), b.data(), count, 0);
  EXPECT_EQ(out, a);
  mixRows(out.data(), a.data(), b.data(), count, 256);
  EXPECT_EQ(out, b);
  scaleRow(out.data(), a.data(), count, 256);
  EXPECT_EQ(out, a);
  scaleColorRow(out.data(), a.data(), count, 256);
  EXPECT_EQ(out, a);

  // Opaque pixels replace, transparent ones leave the destination alone.
  const std::vector<std::uint8_t> opaque(4 * count, 255);
  out = b;
  overRow(out.data(), opaque.data(), count);
  EXPECT_EQ(out, opaque);
  const std::vector<std::uint8_t> clear(4 * count, 0);
  out = b;
  overRow(out.data(), clear.data(), count);
  EXPECT_EQ(out, b);
  // `out` still equals b here, and zero coverage must hide even an opaque source.
  overRowCovered(out.data(), opaque.data(), count, 0);
  EXPECT_EQ(out, b);
}

TEST(PixelLoops, FillsAndOpaquesWholeRows) {
  // The starting value 9 occurs nowhere in the fill pixel, so a pixel left unfilled would show.
  std::vector<std::uint8_t> row(4 * count, 9);
  fillRow(row.data(), count, {1, 2, 3, 4});
  for (std::int32_t i = 0; i < count; ++i)
    EXPECT_EQ((PremultipliedPixel{row[4 * i], row[4 * i + 1], row[4 * i + 2], row[4 * i + 3]}),
              (PremultipliedPixel{1, 2, 3, 4}));
  opaqueOverBlackRow(row.data(), count);
  for (std::int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(row[4 * i], 1);
    EXPECT_EQ(row[4 * i + 3], 255);
  }
}

TEST(PixelLoops, PremultipliesColoursAndWeighsFactors) {
  // 0.5 × 255 = 127.5 rounds up to 128.
  EXPECT_EQ(premultiplied(RGBA(1, 0.5, 0, 1)), (PremultipliedPixel{255, 128, 0, 255}));
  EXPECT_EQ(premultiplied(RGBA(1, 1, 1, 0.5)), (PremultipliedPixel{128, 128, 128, 128}));
  // Zero alpha removes the colour altogether.
  EXPECT_EQ(premultiplied(RGBA(0.2, 0.4, 0.6, 0)), (PremultipliedPixel{0, 0, 0, 0}));

  EXPECT_EQ(weight256(0.25), 64);
  EXPECT_EQ(weight256(1.0), 256);
  // Factors outside 0...1 are limited to the nearest end.
  EXPECT_EQ(weight256(7.0), 256);
  EXPECT_EQ(weight256(-1.0), 0);
  EXPECT_EQ(weight256(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PixelLoops, BandsCoverEveryRowOnce) {
  // At width 1920 a band holds at most 65536 / 1920 = 34 rows, so 37 rows need at least two bands,
  // while 0 rows must not call the body.
  for (const std::int32_t rows : {0, 1, 37, 1080}) {
    // Bands may run on different threads, so the counters are atomic.
    std::vector<std::atomic<int>> visits(static_cast<std::size_t>(rows));
    forEachBand(1920, rows, [&](std::int32_t first, std::int32_t end) {
      EXPECT_LE(end - first, bandRows(1920));
      for (std::int32_t y = first; y < end; ++y) ++visits[static_cast<std::size_t>(y)];
    });
    for (const auto& v : visits) EXPECT_EQ(v.load(), 1);
  }
}

}  // namespace
}  // namespace quorvale
