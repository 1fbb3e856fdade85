#include "core/render/text_rasterizer.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"
#include "core/render/text_backdrop.hpp"
#include "core/render/text_layout.hpp"

namespace quorvale {
namespace {

// Lines never need to be wider than this; the text engine refuses far wider layouts.
constexpr std::int64_t maximumWrapWidth = 1 << 20;
// A picture side beyond this is more than the text engine draws.
constexpr std::int64_t maximumSide = 1 << 20;

// The length of a line break (U+000A…U+000D, U+0085, U+2028, U+2029) that starts at `i`, or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (byte(i) >= 0x0A && byte(i) <= 0x0D) return 1;
  if (byte(i) == 0xC2 && i + 1 < text.size() && byte(i + 1) == 0x85) return 2;
  if (byte(i) == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 &&
      (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9))
    return 3;
  return 0;
}

// The length of a line break that ends just before `end`, or 0.
std::size_t lineBreakBefore(std::string_view text, std::size_t end) {
  for (std::size_t length = 1; length <= 3 && length <= end; ++length)
    if (lineBreakAt(text, end - length) == length) return length;
  return 0;
}

// Only line breaks are trimmed: spaces at either end are part of the text.
std::string_view trimmedLineBreaks(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = lineBreakAt(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t length = lineBreakBefore(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

TextAlignment alignmentFor(double factor) {
  if (factor < 0.25) return TextAlignment::left;
  if (factor > 0.75) return TextAlignment::right;
  return TextAlignment::center;  // also when not a number
}

}  // namespace

std::optional<PixelImage> TextRasterizer::image(const Key& key) {
  // A key that equals no other (a NaN alignment) could never be found again: draw it only.
  if (std::isnan(key.alignment)) return rasterize(key);
  {
    const std::lock_guard lock(mutex_);
    if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
  }
  auto drawn = rasterize(key);
  if (!drawn) return std::nullopt;
  const std::lock_guard lock(mutex_);
  if (cache_.size() >= limit) cache_.clear();  // keeps the table's buckets
  cache_.insert_or_assign(key, *drawn);
  return drawn;
}

std::optional<PixelImage> TextRasterizer::rasterize(const Key& key) {
  const std::string_view text = trimmedLineBreaks(key.text);
  if (text.empty() || key.fontPixels < 1 || key.fontPixels > maximumFontPixels) return std::nullopt;
  const auto fontPixels = static_cast<std::int32_t>(key.fontPixels);
  const std::int64_t wrapWidth =
      clamped<std::int64_t>(std::max(key.maxWidth, key.fontPixels), 1, maximumWrapWidth);

  const auto laidOut = layOutText(text, fontPixels, key.color, alignmentFor(key.alignment),
                                  static_cast<std::int32_t>(wrapWidth));
  if (!laidOut) return std::nullopt;

  // ⌈0.35 × size⌉ in whole numbers, so 40 pixels give exactly 14.
  const std::int32_t inset = (35 * fontPixels + 99) / 100;
  const std::int64_t width = 2 * std::int64_t{inset} + laidOut->boxWidth;
  const std::int64_t height = 2 * std::int64_t{inset} + laidOut->boxHeight;
  if (width > maximumSide || height > maximumSide) return std::nullopt;

  PixelImage picture =
      PixelImage::allocate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  const std::int32_t textX = inset - laidOut->boxX;
  const std::int32_t textY = inset - laidOut->boxY;
  if (key.backing) {
    fillRoundedBox(picture, inset, 0.55);
  } else {
    const double size = fontPixels;
    castShadow(picture, laidOut->pixels, textX, textY,
               static_cast<std::int32_t>(roundedToInt64(0.04 * size)),
               // A shadow's blur radius spans about two standard deviations of its Gaussian.
               0.15 * size / 2, 0.75);
  }
  drawOver(picture, laidOut->pixels, textX, textY);
  return picture;
}

std::size_t TextRasterizer::cachedImageCount() const {
  const std::lock_guard lock(mutex_);
  return cache_.size();
}

std::size_t TextRasterizer::KeyHash::operator()(const Key& key) const noexcept {
  return hashValues(key.text, key.fontPixels, key.color, key.backing, key.alignment, key.maxWidth);
}

}  // namespace quorvale
