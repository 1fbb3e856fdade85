#include "core/base/area_average_rows.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvale {

namespace {

// Weights in 256ths: the column pass keeps sums of 8-bit values in 16 bits, and its output,
// halved to 128ths, keeps the row pass's products within 32 bits.
constexpr int weightOne = 256;

// acc = weight × row, or acc += weight × row when `add`, for `bytes` bytes (16-bit sums of
// 8-bit values).
template <bool add>
void accumulateRow(std::uint16_t* __restrict acc, const std::uint8_t* __restrict row,
                   std::size_t bytes, std::uint16_t weight) {
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i zero = _mm_setzero_si128();
  const auto onto = [](__m128i* a, __m128i product) {
    _mm_storeu_si128(a, add ? _mm_add_epi16(_mm_loadu_si128(a), product) : product);
  };
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i* a = reinterpret_cast<__m128i*>(acc + i);
    onto(a, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), w));
    onto(a + 1, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), w));
  }
  for (; i < bytes; ++i) acc[i] = static_cast<std::uint16_t>((add ? acc[i] : 0) + weight * row[i]);
}

// Column sums halved to 128ths, rounding up at the half: at most 32,640, so they and their
// weights fit the signed 16-bit lanes of the row pass, and 256ths of them stay within 32 bits.
void halveRow(std::uint16_t* sums, std::size_t count) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i* s = reinterpret_cast<__m128i*>(sums + i);
    // The rounded mean with zero is (s + 1) / 2.
    _mm_storeu_si128(s, _mm_avg_epu16(_mm_loadu_si128(s), zero));
  }
  for (; i < count; ++i) sums[i] = static_cast<std::uint16_t>((sums[i] + 1u) >> 1);
}

// One output row from the halved column sums: each pixel's taps along the row, two at a time
// as pairs of 16-bit lanes multiplied and added into its four 32-bit channel sums.
void averageAlongRow(std::uint8_t* dst, const std::uint16_t* sums, const AreaTaps& taps,
                     std::int32_t width) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << 14);
  const auto count = static_cast<std::size_t>(taps.count);
  const auto pixelAt = [](const std::uint16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  };
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint16_t* w = taps.weightsOf(x);
    const std::uint16_t* src =
        sums + static_cast<std::size_t>(taps.first[static_cast<std::size_t>(x)]) * 4;
    __m128i acc = zero;
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2, src += 8) {
      const __m128i pair = _mm_unpacklo_epi16(pixelAt(src), pixelAt(src + 4));
      const __m128i weights =
          _mm_set1_epi32(static_cast<int>(w[k] | (std::uint32_t{w[k + 1]} << 16)));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pair, weights));
    }
    if (k < count) {
      const __m128i single = _mm_unpacklo_epi16(pixelAt(src), zero);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(single, _mm_set1_epi32(w[k])));
    }
    const __m128i channels = _mm_srli_epi32(_mm_add_epi32(acc, half), 15);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, zero), zero);
    const std::int32_t packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(dst + 4 * static_cast<std::size_t>(x), &packed, sizeof packed);
  }
}

}  // namespace

AreaTaps AreaTaps::of(std::int32_t source, std::int32_t target) {
  const double scale = static_cast<double>(source) / static_cast<double>(target);
  AreaTaps taps;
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
    std::uint16_t* w =
        &taps.weights[static_cast<std::size_t>(o) * static_cast<std::size_t>(taps.count)];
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

void averageAreaRow(std::uint8_t* out, const AreaTaps& columns, const AreaTaps& rows,
                    std::int32_t y, const std::uint8_t* const* tapRows, std::int32_t sourceWidth,
                    std::int32_t width, std::uint16_t* sums) {
  const std::size_t sourceBytes = static_cast<std::size_t>(sourceWidth) * PixelImage::bytesPerPixel;
  const std::uint16_t* wy = columns.weightsOf(y);
  // The shares add up to a whole, so some tap weighs something: the first such sets the sums
  // (no clearing needed), the rest add to them.
  std::int32_t k = 0;
  while (wy[k] == 0) ++k;
  accumulateRow<false>(sums, tapRows[k], sourceBytes, wy[k]);
  for (++k; k < columns.count; ++k)
    if (wy[k] != 0) accumulateRow<true>(sums, tapRows[k], sourceBytes, wy[k]);
  halveRow(sums, sourceBytes);
  averageAlongRow(out, sums, rows, width);
}

AreaAverageStream::AreaAverageStream(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                     PixelImage& out, std::size_t rowBytes)
    : sourceWidth_(sourceWidth),
      out_(out),
      columns_(AreaTaps::of(sourceHeight, out.height())),
      rows_(AreaTaps::of(sourceWidth, out.width())),
      rowBytes_(static_cast<std::size_t>(sourceWidth) * PixelImage::bytesPerPixel),
      slotBytes_(std::max(rowBytes, rowBytes_)),
      ring_(slotBytes_ * static_cast<std::size_t>(columns_.count)),
      sums_(std::make_unique_for_overwrite<std::uint16_t[]>(rowBytes_)),
      tapRows_(static_cast<std::size_t>(columns_.count)) {}

std::uint8_t* AreaAverageStream::nextRow() {
  return ring_.data() + slotBytes_ * static_cast<std::size_t>(rowsIn_ % columns_.count);
}

void AreaAverageStream::rowDone() {
  ++rowsIn_;
  // Every output row whose last tap is in; their first taps are still in the ring, since the
  // first taps only move down.
  while (nextOut_ < out_.height()) {
    const std::int32_t top = columns_.first[static_cast<std::size_t>(nextOut_)];
    if (top + columns_.count > rowsIn_) return;
    for (std::int32_t k = 0; k < columns_.count; ++k)
      tapRows_[static_cast<std::size_t>(k)] =
          ring_.data() + slotBytes_ * static_cast<std::size_t>((top + k) % columns_.count);
    averageAreaRow(out_.row(nextOut_), columns_, rows_, nextOut_, tapRows_.data(), sourceWidth_,
                   out_.width(), sums_.get());
    ++nextOut_;
  }
}

}  // namespace quorvale
