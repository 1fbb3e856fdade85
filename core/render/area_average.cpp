#include "core/render/area_average.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/render/pixel_loops.hpp"

namespace quorvale {

namespace {

// Weights in 256ths: the column pass keeps sums of 8-bit values in 16 bits, and its output,
// halved to 128ths, keeps the row pass's products within 32 bits.
constexpr int weightOne = 256;

// For each output index, the source indices it covers and their shares of it.
struct Taps {
  std::int32_t count = 0;           // taps per output index
  std::vector<std::int32_t> first;  // first source index of each output index
  std::vector<std::uint16_t> weights;  // `count` per output index, summing to weightOne
};

Taps tapsFor(std::int32_t source, std::int32_t target) {
  const double scale = static_cast<double>(source) / static_cast<double>(target);
  Taps taps;
  // Enough taps for the widest area, and never more than the picture has, so that every tap
  // of every output index lies inside the picture.
  taps.count = std::min(static_cast<std::int32_t>(std::ceil(scale)) + 1, source);
  taps.first.resize(static_cast<std::size_t>(target));
  taps.weights.assign(static_cast<std::size_t>(target) * static_cast<std::size_t>(taps.count), 0);
  for (std::int32_t o = 0; o < target; ++o) {
    const double lo = o * scale;
    const double hi = std::min((o + 1) * scale, static_cast<double>(source));
    // Near the far edge the taps start earlier (the extra ones weigh nothing).
    const auto first = std::min(static_cast<std::int32_t>(std::floor(lo)), source - taps.count);
    taps.first[static_cast<std::size_t>(o)] = std::max(first, 0);
    std::uint16_t* w = &taps.weights[static_cast<std::size_t>(o) * static_cast<std::size_t>(taps.count)];
    int sum = 0, largest = 0;
    for (std::int32_t k = 0; k < taps.count; ++k) {
      const double i = taps.first[static_cast<std::size_t>(o)] + k;
      const double overlap = std::max(0.0, std::min(hi, i + 1) - std::max(lo, i));
      w[k] = static_cast<std::uint16_t>(std::lround(overlap / scale * weightOne));
      sum += w[k];
      if (w[k] > w[largest]) largest = k;
    }
    // Rounding may leave the shares a little off one whole: the largest takes the difference,
    // so a uniform picture stays exactly uniform.
    w[largest] = static_cast<std::uint16_t>(w[largest] + (weightOne - sum));
  }
  return taps;
}

// acc += weight × row, for `bytes` bytes (16-bit sums of 8-bit values).
void accumulateRow(std::uint16_t* __restrict acc, const std::uint8_t* __restrict row,
                   std::size_t bytes, std::uint16_t weight) {
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i* a = reinterpret_cast<__m128i*>(acc + i);
    _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), w)));
    _mm_storeu_si128(a + 1,
                     _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), w)));
  }
  for (; i < bytes; ++i) acc[i] = static_cast<std::uint16_t>(acc[i] + weight * row[i]);
}

}  // namespace

PixelImage areaAveraged(const PixelImage& image, std::int32_t width, std::int32_t height) {
  if (image.empty() || width < 1 || height < 1 || width > image.width() || height > image.height())
    return image;
  const Taps columns = tapsFor(image.height(), height);
  const Taps rows = tapsFor(image.width(), width);
  PixelImage out = PixelImage::allocateUninitialized(width, height);
  const std::size_t sourceBytes = static_cast<std::size_t>(image.width()) * PixelImage::bytesPerPixel;

  forEachBand(width, height, [&](std::int32_t firstRow, std::int32_t endRow) {
    std::vector<std::uint16_t> sums(sourceBytes);
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      // Down the columns: the weighted source rows of this output row, in 256ths.
      std::fill(sums.begin(), sums.end(), std::uint16_t{0});
      const std::int32_t top = columns.first[static_cast<std::size_t>(y)];
      const std::uint16_t* wy = &columns.weights[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns.count)];
      for (std::int32_t k = 0; k < columns.count; ++k)
        if (wy[k] != 0) accumulateRow(sums.data(), image.row(top + k), sourceBytes, wy[k]);
      // Along the row: halved to 128ths, so 256ths of them stay within 32 bits.
      std::uint8_t* dst = out.row(y);
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint16_t* wx = &rows.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(rows.count)];
        const std::uint16_t* src = &sums[static_cast<std::size_t>(rows.first[static_cast<std::size_t>(x)]) * 4];
        std::uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        for (std::int32_t k = 0; k < rows.count; ++k, src += 4) {
          const std::uint32_t w = wx[k];
          c0 += w * ((src[0] + 1u) >> 1);
          c1 += w * ((src[1] + 1u) >> 1);
          c2 += w * ((src[2] + 1u) >> 1);
          c3 += w * ((src[3] + 1u) >> 1);
        }
        constexpr std::uint32_t half = 1u << 14;
        dst[4 * x + 0] = static_cast<std::uint8_t>((c0 + half) >> 15);
        dst[4 * x + 1] = static_cast<std::uint8_t>((c1 + half) >> 15);
        dst[4 * x + 2] = static_cast<std::uint8_t>((c2 + half) >> 15);
        dst[4 * x + 3] = static_cast<std::uint8_t>((c3 + half) >> 15);
      }
    }
  });
  return out;
}

}  // namespace quorvale
