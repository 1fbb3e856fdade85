// The drawing of one sample picture. The scene is described in a canvas with its origin at the
// bottom-left corner and y upwards; every pixel is worked out at its centre, layer by layer in
// double precision, and rounded once at the end.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/base/rgba.hpp"
#include "core/render/text_backdrop.hpp"
#include "core/render/text_layout.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::SampleMediaGenerator {
namespace {

constexpr std::int32_t grainSide = 512;

// 0 for anything not above 0 (NaN too), else at most 1.
double unit(double x) {
  if (!(x > 0.0)) return 0.0;
  return std::min(x, 1.0);
}

double lerp(double a, double b, double x) {
  return (b - a) * x + a;
}

struct Colour {
  double red = 0, green = 0, blue = 0;
};

Colour lerp(const Colour& a, const Colour& b, double x) {
  return {lerp(a.red, b.red, x), lerp(a.green, b.green, x), lerp(a.blue, b.blue, x)};
}

// `paint` at coverage `alpha` over `under`.
Colour over(const Colour& under, const Colour& paint, double alpha) {
  return lerp(under, paint, alpha);
}

std::uint8_t byte(double component) {
  return static_cast<std::uint8_t>(roundedToInt64(unit(component) * 255.0));
}

struct Hill {
  double shade;
  double baseLine;  // share of the height
  double step;      // angle between neighbouring points of the outline
  double phase;
};
constexpr std::array<Hill, 2> hills{Hill{0.22, 0.3, 0.35, 0.0}, Hill{0.12, 0.2, 0.22, 2.0}};
constexpr int hillSegments = 64;

// The height of a hill's outline above the bottom edge at each column's centre: the outline
// runs straight between 65 points spread evenly across the width.
std::vector<double> hillTops(const Hill& hill, double width, double height) {
  std::array<double, hillSegments + 1> points{};
  for (int j = 0; j <= hillSegments; ++j)
    points[static_cast<std::size_t>(j)] =
        hill.baseLine * height + 0.05 * height * std::sin(hill.step * j + hill.phase);
  std::vector<double> tops(static_cast<std::size_t>(width));
  for (std::size_t column = 0; column < tops.size(); ++column) {
    const double position = (static_cast<double>(column) + 0.5) / width * hillSegments;
    const auto j = std::min(static_cast<std::size_t>(position), std::size_t{hillSegments - 1});
    const double within = position - static_cast<double>(j);
    tops[column] = lerp(points[j], points[j + 1], within);
  }
  return tops;
}

// The text "001" for picture 0, white at 0.85, its first line's baseline starting at
// (0.04 W, 0.05 H) of the canvas.
void drawLabel(PixelImage& picture, std::int64_t index) {
  const double width = picture.width();
  const double height = picture.height();
  const auto fontPixels =
      static_cast<std::int32_t>(std::max<std::int64_t>(1, roundedToInt64(0.06 * height)));
  const auto text = fmt::format("{:03d}", saturatingAdd(index, std::int64_t{1}));
  const auto laidOut = layOutText(text, fontPixels, RGBA{1, 1, 1, 0.85}, TextAlignment::left,
                                  std::max(picture.width(), fontPixels));
  if (!laidOut) return;
  // The bold sans sets its baseline at about 81 % of its line box (ascent 0.905 em over a line
  // of 1.117 em).
  constexpr double baselineShare = 0.905 / 1.117;
  const double baselineFromTop = height - 0.05 * height;
  const auto x = static_cast<std::int32_t>(roundedToInt64(0.04 * width)) - laidOut->boxX;
  const auto y = static_cast<std::int32_t>(
      roundedToInt64(baselineFromTop - laidOut->boxY - baselineShare * laidOut->boxHeight));
  drawOver(picture, laidOut->pixels, x, y);
}

}  // namespace

const PixelImage& grainTile() {
  static const PixelImage tile = [] {
    PixelImage image = PixelImage::allocate(grainSide, grainSide);
    std::uint64_t state = 24301;
    for (std::int32_t y = 0; y < grainSide; ++y) {
      std::uint8_t* row = image.row(y);
      for (std::int32_t x = 0; x < grainSide; ++x) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto top = static_cast<unsigned>(state >> 56);
        const auto grey = static_cast<std::uint8_t>(top * 40 / 255);
        std::uint8_t* pixel = row + 4 * x;
        pixel[0] = grey;
        pixel[1] = grey;
        pixel[2] = grey;
        pixel[3] = 40;
      }
    }
    return image;
  }();
  return tile;
}

PixelImage drawImage(std::int64_t index, std::int64_t count, std::int32_t width,
                     std::int32_t height, bool label, bool grain) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const double w = width;
  const double h = height;

  // The time of day, from 0 at sunrise to 1 at sunset, and the sun's height.
  const double t = count < 2 ? 0.5 : static_cast<double>(index) / static_cast<double>(count - 1);
  const double s = std::sin(std::numbers::pi * t);
  const double tc = unit(t);
  const double sc = unit(s);
  const double e = unit(1.0 - (1.0 - s) * (1.0 - s));

  const Colour horizon{lerp(lerp(0.95, 0.9, tc), 0.7, e), lerp(lerp(0.55, 0.35, tc), 0.85, e),
                       lerp(lerp(0.25, 0.45, tc), 0.98, e)};
  const Colour top{lerp(0.05, 0.2, sc), lerp(0.08, 0.45, sc), lerp(0.25, 0.85, sc)};
  const double skyStart = 0.25 * h;

  const double sunX = (0.84 * t + 0.08) * w;
  const double sunY = (0.22 + 0.6 * s) * h;
  const double radius = 0.06 * std::min(w, h);
  const Colour sun{1.0, lerp(0.55, 0.95, sc), lerp(0.2, 0.75, sc)};

  const double light = 0.6 * s + 0.4;
  std::array<std::vector<double>, hills.size()> tops;
  std::array<Colour, hills.size()> hillColours;
  for (std::size_t k = 0; k < hills.size(); ++k) {
    tops[k] = hillTops(hills[k], w, h);
    const double v = hills[k].shade * light;
    hillColours[k] = {0.6 * v, v, 0.7 * v};
  }

  const PixelImage& speckle = grainTile();
  PixelImage picture = PixelImage::allocate(width, height);
  for (std::int32_t rowIndex = 0; rowIndex < height; ++rowIndex) {
    std::uint8_t* row = picture.row(rowIndex);
    const std::int32_t rowFromBottom = height - 1 - rowIndex;
    const double y = rowFromBottom + 0.5;
    const Colour sky = lerp(horizon, top, unit((y - skyStart) / (h - skyStart)));
    // Tiles start at the bottom-left corner, each drawn upright.
    const std::uint8_t* grainRow = speckle.row(grainSide - 1 - rowFromBottom % grainSide);
    for (std::int32_t column = 0; column < width; ++column) {
      const double x = column + 0.5;
      Colour c = sky;

      const double distance = std::hypot(x - sunX, y - sunY);
      if (distance >= radius && distance <= 4.0 * radius && radius > 0.0)
        c = over(c, sun, 0.55 * (1.0 - (distance - radius) / (3.0 * radius)));
      c = over(c, sun, unit(radius - distance + 0.5));

      for (std::size_t k = 0; k < hills.size(); ++k)
        c = over(c, hillColours[k], unit(tops[k][static_cast<std::size_t>(column)] - (y - 0.5)));

      if (grain) {
        const std::uint8_t* g = grainRow + 4 * (column % grainSide);
        const double keep = 1.0 - g[3] / 255.0;
        c = {g[0] / 255.0 + c.red * keep, g[1] / 255.0 + c.green * keep,
             g[2] / 255.0 + c.blue * keep};
      }

      std::uint8_t* pixel = row + 4 * column;
      pixel[0] = byte(c.red);
      pixel[1] = byte(c.green);
      pixel[2] = byte(c.blue);
      pixel[3] = 255;
    }
  }
  if (label) drawLabel(picture, index);
  return picture;
}

}  // namespace quorvale::SampleMediaGenerator
