#pragma once

// Small pictures for the renderer's tests.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "core/base/pixel_image.hpp"

namespace quorvale::testing_pictures {

using Pixel = std::array<std::uint8_t, 4>;

inline Pixel at(const PixelImage& image, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// A picture whose pixel (x, y), counted from the top-left, is `pixelAt(x, y)`.
inline PixelImage picture(std::int32_t width, std::int32_t height,
                          const std::function<Pixel(std::int32_t, std::int32_t)>& pixelAt) {
  PixelImage image = PixelImage::allocate(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const Pixel p = pixelAt(x, y);
      std::copy(p.begin(), p.end(), image.row(y) + 4 * x);
    }
  return image;
}

inline PixelImage uniform(std::int32_t width, std::int32_t height, Pixel pixel) {
  return picture(width, height, [&](std::int32_t, std::int32_t) { return pixel; });
}

// Opaque, every column its own colour and every row its own shade, so a shifted or mirrored
// copy never equals the original.
inline PixelImage distinctPixels(std::int32_t width, std::int32_t height) {
  return picture(width, height, [](std::int32_t x, std::int32_t y) {
    return Pixel{static_cast<std::uint8_t>(x * 3 % 256), static_cast<std::uint8_t>(y * 5 % 256),
                 static_cast<std::uint8_t>((x * 7 + y * 11) % 256), 255};
  });
}

inline int difference(Pixel a, Pixel b) {
  int most = 0;
  for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int{a[c]} - int{b[c]}));
  return most;
}

// The largest component difference between two pictures of the same size.
inline int largestDifference(const PixelImage& a, const PixelImage& b) {
  int most = 0;
  for (std::int32_t y = 0; y < a.height(); ++y)
    for (std::int32_t x = 0; x < a.width(); ++x)
      most = std::max(most, difference(at(a, x, y), at(b, x, y)));
  return most;
}

// The sum of absolute component differences between two pictures of the same size.
inline std::int64_t totalDifference(const PixelImage& a, const PixelImage& b) {
  std::int64_t total = 0;
  for (std::int32_t y = 0; y < a.height(); ++y)
    for (std::int32_t x = 0; x < a.width() * 4; ++x)
      total += std::abs(int{a.row(y)[x]} - int{b.row(y)[x]});
  return total;
}

}  // namespace quorvale::testing_pictures
