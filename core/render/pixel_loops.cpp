/*
 * Blends, mixes and scales rows of premultiplied pixels in integer arithmetic. Each row function
 * handles four pixels at a time by widening them to 16-bit lanes, computing and packing back, then
 * finishes the last zero to three pixels with the same formula in scalar code. Both paths must
 * round alike, or a pixel's value would depend on its position in the row. Loads and stores are
 * unaligned, so a row may start at any address, and each group is read before it is written, which
 * allows working in place.
 */
#include "core/render/pixel_loops.hpp"

#include <emmintrin.h>

#include <cstring>

namespace quorvale {

namespace {

// Four pixels at a time with SSE2 (present on every x86-64), each half widened to eight
// 16-bit lanes: wide enough for a product of two 8-bit values.

inline __m128i load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline __m128i low(__m128i v) {
  return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i high(__m128i v) {
  return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}

// Each pixel's alpha in all four of its lanes.
inline __m128i alphas(__m128i lanes) {
  // The selector 0xFF picks lane 3 four times, once in each half of the register.
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// x / 255 to the nearest integer, for x up to 255 × 255.
inline __m128i divide255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline unsigned divide255(unsigned x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// (x + 128) / 256 in each lane.
inline __m128i round256(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_set1_epi16(128)), 8);
}

inline __m128i pack(__m128i lo, __m128i hi) {
  return _mm_packus_epi16(lo, hi);
}

// Whether all four pixels of a register are opaque.
inline bool allOpaque(__m128i v) {
  // Bits 3, 7, 11 and 15 of the byte mask belong to the alpha bytes; the colour bytes are ignored.
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
}

// s + d × (255 − s alpha) / 255 for one register of widened lanes.
inline __m128i overLanes(__m128i s, __m128i d) {
  return _mm_add_epi16(
      s, divide255(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alphas(s)))));
}

inline std::uint8_t byte(unsigned v) {
  return static_cast<std::uint8_t>(v);
}

inline std::uint8_t roundedByte(double v) {
  // Clamping comes before the conversion, because a value outside 0...255 would wrap in a byte.
  return static_cast<std::uint8_t>(std::lround(clamped(v, 0.0, 255.0)));
}

constexpr std::int32_t lanePixels = 4;

}  // namespace

PremultipliedPixel premultiplied(const RGBA& color) {
  const double a = color.alpha;
  // The product is rounded once, from doubles, so a colour of 1 at alpha 0.5 gives 127.5 and then
  // 128, equal to its alpha.
  return {roundedByte(color.red * a * 255.0), roundedByte(color.green * a * 255.0),
          roundedByte(color.blue * a * 255.0), roundedByte(a * 255.0)};
}

void fillRow(std::uint8_t* row, std::int32_t count, PremultipliedPixel pixel) {
  std::uint32_t value = 0;
  // Copying the bytes keeps their order in memory whatever the integer's value, and needs no
  // alignment of the row.
  std::memcpy(&value, pixel.data(), sizeof value);
  const __m128i four = _mm_set1_epi32(static_cast<int>(value));
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) store(row + 4 * i, four);
  for (; i < count; ++i) std::memcpy(row + 4 * i, &value, sizeof value);
}

void overRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
  // The destination doubles as the lower layer, which is read before each store.
  overRowOnto(dst, src, dst, count);
}

void overRowOnto(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* under,
                 std::int32_t count) {
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) {
    const __m128i s = load(src + 4 * i);
    // Opaque and empty stretches are the common case inside and outside a photo.
    if (allOpaque(s)) {
      store(dst + 4 * i, s);
      continue;
    }
    const __m128i d = load(under + 4 * i);
    // The whole pixel must be zero, not just its alpha: a colour with zero alpha would still be
    // added to the lower layer.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_setzero_si128())) == 0xFFFF) {
      store(dst + 4 * i, d);
      continue;
    }
    store(dst + 4 * i, pack(overLanes(low(s), low(d)), overLanes(high(s), high(d))));
  }
  for (; i < count; ++i) {
    // For a source alpha of 128, rest is 127, so a lower value of 200 adds 25400 / 255, rounded to
    // 100.
    const unsigned rest = 255u - src[4 * i + 3];
    for (int c = 0; c < 4; ++c)
      dst[4 * i + c] = byte(src[4 * i + c] + divide255(under[4 * i + c] * rest));
  }
}

void overRowCovered(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count,
                    std::uint16_t coverage) {
  // Full and zero coverage leave early; the vector path below then only sees 1...255.
  if (coverage >= 256) return overRow(dst, src, count);
  if (coverage == 0) return;
  const __m128i cover = _mm_set1_epi16(static_cast<short>(coverage));
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) {
    const __m128i s = load(src + 4 * i);
    const __m128i d = load(dst + 4 * i);
    // Coverage is applied to all four components first, and the reduced alpha then decides how
    // much of dst remains. An opaque white source at coverage 96 becomes 96 in each component,
    // leaving 159 / 255 of dst.
    const __m128i sLow = round256(_mm_mullo_epi16(low(s), cover));
    const __m128i sHigh = round256(_mm_mullo_epi16(high(s), cover));
    store(dst + 4 * i, pack(overLanes(sLow, low(d)), overLanes(sHigh, high(d))));
  }
  for (; i < count; ++i) {
    std::uint8_t s[4];
    for (int c = 0; c < 4; ++c) s[c] = byte((src[4 * i + c] * coverage + 128u) >> 8);
    const unsigned rest = 255u - s[3];
    for (int c = 0; c < 4; ++c) dst[4 * i + c] = byte(s[c] + divide255(dst[4 * i + c] * rest));
  }
}

void mixRows(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, std::int32_t count,
             std::uint16_t weight) {
  // Without the limit, a weight above 256 would make `rest` wrap around to a huge value.
  weight = std::min<std::uint16_t>(weight, 256);
  const auto rest = static_cast<std::uint16_t>(256 - weight);
  const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(rest));
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) {
    const __m128i va = load(a + 4 * i);
    const __m128i vb = load(b + 4 * i);
    const __m128i lo =
        round256(_mm_add_epi16(_mm_mullo_epi16(low(va), wa), _mm_mullo_epi16(low(vb), wb)));
    const __m128i hi =
        round256(_mm_add_epi16(_mm_mullo_epi16(high(va), wa), _mm_mullo_epi16(high(vb), wb)));
    store(dst + 4 * i, pack(lo, hi));
  }
  for (std::int32_t k = 4 * i; k < 4 * count; ++k)
    dst[k] = byte((a[k] * rest + b[k] * weight + 128u) >> 8);
}

void mixRowWithPixel(std::uint8_t* dst, const std::uint8_t* a, PremultipliedPixel pixel,
                     std::int32_t count, std::uint16_t weight) {
  weight = std::min<std::uint16_t>(weight, 256);
  const auto rest = static_cast<std::uint16_t>(256 - weight);
  const __m128i wa = _mm_set1_epi16(static_cast<short>(rest));
  // The pixel's share is the same for the whole row, so it is computed once with the rounding 128
  // already included. Arguments run from the highest lane down, which puts component 0 in lane 0.
  // Values above 32767 turn negative as a short but keep their bits, and the lanes are shifted as
  // unsigned.
  const __m128i fixed = _mm_set_epi16(
      static_cast<short>(pixel[3] * weight + 128), static_cast<short>(pixel[2] * weight + 128),
      static_cast<short>(pixel[1] * weight + 128), static_cast<short>(pixel[0] * weight + 128),
      static_cast<short>(pixel[3] * weight + 128), static_cast<short>(pixel[2] * weight + 128),
      static_cast<short>(pixel[1] * weight + 128), static_cast<short>(pixel[0] * weight + 128));
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) {
    const __m128i va = load(a + 4 * i);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(low(va), wa), fixed), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(high(va), wa), fixed), 8);
    store(dst + 4 * i, pack(lo, hi));
  }
  for (std::int32_t k = 4 * i; k < 4 * count; ++k)
    dst[k] = byte((a[k] * rest + pixel[k % 4] * weight + 128u) >> 8);
}

void scaleColorRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count,
                   std::uint16_t factor) {
  factor = std::min<std::uint16_t>(factor, 256);
  const auto f = static_cast<short>(factor);
  // The alpha lanes get 256, which returns them unchanged: (a × 256 + 128) >> 8 = a.
  const __m128i factors = _mm_set_epi16(256, f, f, f, 256, f, f, f);
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) {
    const __m128i v = load(src + 4 * i);
    store(dst + 4 * i, pack(round256(_mm_mullo_epi16(low(v), factors)),
                            round256(_mm_mullo_epi16(high(v), factors))));
  }
  for (; i < count; ++i) {
    for (int c = 0; c < 3; ++c) dst[4 * i + c] = byte((src[4 * i + c] * factor + 128u) >> 8);
    dst[4 * i + 3] = src[4 * i + 3];
  }
}

void scaleRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count,
              std::uint16_t factor) {
  factor = std::min<std::uint16_t>(factor, 256);
  // Alpha shrinks by the same factor and rounding as the colours, so no colour can end up above
  // its alpha. With factor 77, 255 becomes 77.
  const __m128i factors = _mm_set1_epi16(static_cast<short>(factor));
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels) {
    const __m128i v = load(src + 4 * i);
    store(dst + 4 * i, pack(round256(_mm_mullo_epi16(low(v), factors)),
                            round256(_mm_mullo_epi16(high(v), factors))));
  }
  for (std::int32_t k = 4 * i; k < 4 * count; ++k) dst[k] = byte((src[k] * factor + 128u) >> 8);
}

void opaqueOverBlackRow(std::uint8_t* row, std::int32_t count) {
  // On little-endian x86 the top byte of each 32-bit value is the fourth in memory, the alpha.
  // Black adds nothing to a premultiplied colour, so setting alpha is enough.
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  std::int32_t i = 0;
  for (; i + lanePixels <= count; i += lanePixels)
    store(row + 4 * i, _mm_or_si128(load(row + 4 * i), alpha));
  for (; i < count; ++i) row[4 * i + 3] = 255;
}

}  // namespace quorvale
