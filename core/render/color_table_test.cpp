/*
 * Checks the baked tables against hand-worked values and against the exact colour functions. Some
 * tests build a ColorTable directly, others go through adjustedImage or the shared list, and the
 * test of the looks' character calls lookColor without any table. Curves are held to exact
 * equality, while lattice results get a small tolerance because they are interpolated. Alpha is
 * covered at full, partial and zero values.
 */
#include "core/render/color_table.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/lenient_enum.hpp"
#include "core/render/color_math.hpp"
#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace color_table_test {

using namespace testing_pictures;

ColorAdjust withLook(Look look) {
  ColorAdjust adjust;
  adjust.look = look;
  return adjust;
}

// Does not divide by alpha, so it gives the true colour for opaque pixels only.
Rgb colourOf(PremultipliedPixel p) {
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

// Compares the identity and the data pointer, not pixel values: an equal copy would fail, since
// callers are promised the same picture.
TEST(ColorTable, NeutralAdjustmentSharesThePicture) {
  const PixelImage photo = distinctPixels(9, 5);
  const PixelImage out = adjustedImage(photo, ColorAdjust::neutral());
  EXPECT_EQ(out.identity(), photo.identity());
  EXPECT_EQ(out.data(), photo.data());
}

// The numeric adjustments, worked on sRGB-encoded values.
TEST(ColorTable, NumericAdjustments) {
  // Exposure and contrast cases run through the curves, saturation cases through the lattice. In
  // the last case the luma is 0.2125 × 140 + 0.7875 × 100 = 108.5, so red goes to 108.5 + 2 × 31.5
  // = 171.5 and the others to 91.5.
  const struct {
    const char* name;
    double exposure, contrast, saturation;
    PremultipliedPixel in, want;
  } cases[] = {
      {"one stop up doubles", 1, 0, 0, {60, 100, 20, 255}, {120, 200, 40, 255}},
      {"two stops down quarters", -2, 0, 0, {200, 100, 40, 255}, {50, 25, 10, 255}},
      {"exposure clips at white", 3, 0, 0, {100, 20, 0, 255}, {255, 160, 0, 255}},
      // 2^contrast about 0.5: 0.6 → 0.7, 0.4 → 0.3.
      {"contrast doubles", 0, 1, 0, {153, 102, 128, 255}, {179, 77, 128, 255}},
      {"contrast halves", 0, -1, 0, {255, 0, 128, 255}, {191, 64, 128, 255}},
      // Luma 0.2125 × 200 + 0.7154 × 100 + 0.0721 × 50 = 117.6.
      {"saturation −1 is luma grey", 0, 0, -1, {200, 100, 50, 255}, {118, 118, 118, 255}},
      {"saturation +1 doubles the distance from grey",
       0,
       0,
       1,
       {140, 100, 100, 255},
       {172, 92, 92, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ColorAdjust adjust;
    adjust.exposure = c.exposure;
    adjust.contrast = c.contrast;
    adjust.saturation = c.saturation;
    const PremultipliedPixel out = ColorTable(adjust).apply(c.in);
    // One step of slack covers rounding and, for the saturation cases, interpolation between
    // lattice points.
    EXPECT_LE(difference(out, c.want), 1)
        << int{out[0]} << " " << int{out[1]} << " " << int{out[2]};
  }
}

TEST(ColorTable, ExposureAndContrastUseExactCurves) {
  ColorAdjust adjust;
  adjust.exposure = 0.5;
  adjust.contrast = 0.3;
  const ColorTable table(adjust);
  EXPECT_TRUE(table.isSeparable());
  for (int v = 0; v < 256; ++v) {
    const double level = v / 255.0;
    const Rgb exact = adjustedColor(adjust, {level, level, level});
    // Green and blue stay 0 while the expected value comes from a grey, so this also shows that
    // red does not depend on them.
    const PremultipliedPixel out = table.apply({static_cast<std::uint8_t>(v), 0, 0, 255});
    EXPECT_EQ(out[0], std::lround(exact.red * 255.0)) << v;
  }
  // A look is enough to need the lattice, even with all the numeric adjustments at zero.
  EXPECT_FALSE(ColorTable(withLook(Look::sepia)).isSeparable());
}

TEST(ColorTable, GreyLooksGiveEqualComponents) {
  const PixelImage photo = picture(16, 16, [](std::int32_t x, std::int32_t y) {
    // The top eight rows are opaque; below them alpha runs from 131 at row 8 to 243 at row 15, so
    // both the opaque and the translucent paths are used.
    const auto alpha = static_cast<std::uint8_t>(y < 8 ? 255 : 16 * y + 3);
    // Scales each value by alpha, so no component exceeds it and the pixels are validly
    // premultiplied.
    const auto part = [&](int v) { return static_cast<std::uint8_t>(v % 256 * alpha / 255); };
    return Pixel{part(x * 37 + y), part(x * 11 + y * 23), part(200 - x * 9), alpha};
  });
  for (const Look look : {Look::mono, Look::noir, Look::tonal}) {
    SCOPED_TRACE(rawValue(look));
    ColorAdjust adjust = withLook(look);
    adjust.saturation = 0.4;  // colour changes before the look do not matter
    const PixelImage out = adjustedImage(photo, adjust);
    for (std::int32_t y = 0; y < out.height(); ++y)
      for (std::int32_t x = 0; x < out.width(); ++x) {
        const Pixel p = at(out, x, y);
        // Exact equality is fair even after interpolation: the three floats at each lattice point
        // are equal and go through the same arithmetic.
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[3], at(photo, x, y)[3]);
      }
  }
}

// Each look has the character its name promises.
TEST(ColorTable, LooksHaveTheirCharacter) {
  const auto look = [](Look l, Rgb c) { return lookColor(l, c); };
  const Rgb darkGrey{0.2, 0.2, 0.2}, midGrey{0.5, 0.5, 0.5}, lightGrey{0.8, 0.8, 0.8};
  const Rgb muted{0.6, 0.45, 0.4};
  const auto chroma = [](Rgb c) {
    return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue});
  };

  // Noir is harder than mono: shadows deeper, highlights brighter.
  EXPECT_LT(look(Look::noir, darkGrey).red, look(Look::mono, darkGrey).red - 0.05);
  // At 0.2 noir gives about 0.03 and at 0.8 about 0.97, while mono leaves a grey where it is, so
  // the 0.05 margins are passed clearly.
  EXPECT_GT(look(Look::noir, lightGrey).red, look(Look::mono, lightGrey).red + 0.05);
  EXPECT_NEAR(look(Look::mono, muted).red, luma(muted), 1e-12);
  // Tonal lifts black and softens white.
  EXPECT_GT(look(Look::tonal, {0, 0, 0}).red, 0.0);
  EXPECT_LT(look(Look::tonal, {1, 1, 1}).red, 1.0);

  // Mid grey shows the tone by itself: red is about 0.65, green 0.59 and blue 0.47.
  const Rgb sepia = look(Look::sepia, midGrey);
  EXPECT_GT(sepia.red, sepia.green);
  EXPECT_GT(sepia.green, sepia.blue);
  // The raised saturation alone widens the spread of `muted` from 0.2 to 0.3, above the bound of
  // 0.26.
  EXPECT_GT(chroma(look(Look::chrome, muted)), chroma(muted) * 1.3);

  const Rgb fadedBlack = look(Look::fade, {0, 0, 0});
  EXPECT_NEAR(fadedBlack.red, 0.1, 1e-12);
  EXPECT_NEAR(look(Look::fade, {1, 1, 1}).red, 0.9, 1e-12);
  EXPECT_LT(chroma(look(Look::fade, muted)), chroma(muted));

  const Rgb instant = look(Look::instant, midGrey);
  // Mid grey is first faded to 0.485, then tinted to about 0.54 red and 0.43 blue.
  EXPECT_GT(instant.red, instant.blue + 0.05);
  EXPECT_GT(look(Look::instant, {0, 0, 0}).red, 0.0);

  // At 0.2 the shadow weight is 0.64 against 0.04 for the highlights, giving blue about 0.24 and
  // red 0.15. At 0.8 the weights swap and red leads, 0.87 to 0.77.
  const Rgb shadow = look(Look::process, darkGrey);
  const Rgb highlight = look(Look::process, lightGrey);
  EXPECT_GT(shadow.blue, shadow.red);
  EXPECT_GT(highlight.red, highlight.blue);

  const Rgb transfer = look(Look::transfer, midGrey);
  EXPECT_GT(transfer.red, transfer.green);
  EXPECT_GT(transfer.green, transfer.blue + 0.05);
}

// The baked lattice against the exact colour function, at colours between lattice points and
// for translucent pixels (coloured un-premultiplied). Where a component clips at white the
// function bends inside a lattice cell, which interpolation rounds off by up to two steps.
TEST(ColorTable, BakedTablesFollowTheExactFunction) {
  for (const auto& [look, name] : EnumCases<Look>::cases) {
    // With saturation 0, Look::none bakes curves; any other pairing here bakes a lattice. The same
    // check therefore holds for both kinds of table.
    for (const double saturation : {0.0, -0.5}) {
      ColorAdjust adjust = withLook(look);
      adjust.saturation = saturation;
      adjust.exposure = 0.3;
      adjust.contrast = -0.2;
      SCOPED_TRACE(testing::Message() << name << " saturation " << saturation);
      const ColorTable table(adjust);
      // The uneven steps and offsets spread the samples over different places inside the lattice
      // cells, and red reaches both 0 and 255. That makes 16 × 11 × 9 = 1584 colours per table.
      for (int r = 0; r < 256; r += 17)
        for (int g = 3; g < 256; g += 23)
          for (int b = 5; b < 256; b += 29) {
            const PremultipliedPixel in{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                        static_cast<std::uint8_t>(b), 255};
            const Rgb exact = adjustedColor(adjust, colourOf(in));
            const PremultipliedPixel want{static_cast<std::uint8_t>(std::lround(exact.red * 255)),
                                          static_cast<std::uint8_t>(std::lround(exact.green * 255)),
                                          static_cast<std::uint8_t>(std::lround(exact.blue * 255)),
                                          255};
            // ASSERT ends the test at the first colour that is off, so a badly baked table does
            // not report thousands of failures.
            ASSERT_LE(difference(table.apply(in), want), 2) << r << " " << g << " " << b;

            // At half alpha: the same colour, premultiplied.
            const PremultipliedPixel half{static_cast<std::uint8_t>(r / 2),
                                          static_cast<std::uint8_t>(g / 2),
                                          static_cast<std::uint8_t>(b / 2), 128};
            // Halved components are at most 127, below the alpha of 128. Dividing by 128 gives the
            // same un-premultiplied colour that the table looks up.
            const Rgb exactHalf =
                adjustedColor(adjust, {half[0] / 128.0, half[1] / 128.0, half[2] / 128.0});
            const PremultipliedPixel out = table.apply(half);
            EXPECT_EQ(out[3], 128);
            // Compared in units of alpha, not 255, because the output is premultiplied. The 1.5
            // allows for rounding to a byte plus the interpolation error.
            EXPECT_NEAR(out[0], exactHalf.red * 128, 1.5);
            EXPECT_NEAR(out[2], exactHalf.blue * 128, 1.5);
          }
      EXPECT_EQ(table.apply({0, 0, 0, 0}), (PremultipliedPixel{0, 0, 0, 0}));
    }
  }
}

TEST(ColorTable, SharedTablesAreBakedOncePerAdjustment) {
  ColorAdjust adjust = withLook(Look::chrome);
  adjust.exposure = 0.25;
  const auto first = ColorTable::shared(adjust);
  // Compares pointers, so a second table with the same contents would fail.
  EXPECT_EQ(ColorTable::shared(adjust), first);
  adjust.exposure = 0.5;
  EXPECT_NE(ColorTable::shared(adjust), first);
  EXPECT_EQ(ColorTable::shared(adjust)->adjust(), adjust);
}

}  // namespace color_table_test
}  // namespace quorvale
