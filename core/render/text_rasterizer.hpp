#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/base/pixel_image.hpp"
#include "core/base/rgba.hpp"

namespace quorvale {

// Draws every text of a frame (captions, the burn-in, a text watermark, the offline card) into
// a small transparent picture that the frame renderer places, and keeps what it drew so that
// a text shown over many frames is drawn once. Safe to use from many threads at once: the
// cache's lock is held only to look up and to store, never while drawing.
class TextRasterizer {
 public:
  // Everything that affects the pixels of a text picture.
  struct Key {
    std::string text;  // may hold line breaks
    std::int64_t fontPixels = 0;
    RGBA color = RGBA::white();
    bool backing = false;  // a dark rounded box behind the text
    // 0 left, 0.5 centred, 1 right: below 0.25 the lines are set left, above 0.75 right,
    // otherwise (or when not a number) centred.
    double alignment = 0.5;
    std::int64_t maxWidth = 0;  // lines wrap at the larger of this and `fontPixels`

    // A NaN alignment never equals another key, so such a key is never found in the cache.
    bool operator==(const Key&) const = default;
  };

  // The most pictures the cache holds; a store into a full cache empties it first.
  static constexpr std::size_t limit = 256;
  // Larger fonts give no picture: no frame needs them, and the text engine's sizes overflow.
  static constexpr std::int64_t maximumFontPixels = 8192;

  TextRasterizer() = default;
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  // The cached picture of the key, drawn on a miss. Nothing (and nothing cached) when the text
  // is empty once line breaks are trimmed from both ends, or the font size is below 1.
  std::optional<PixelImage> image(const Key& key);

  // Draws without the cache: premultiplied RGBA, sRGB. The picture is the text's layout box
  // (lines of at most max(`maxWidth`, `fontPixels`) pixels) with an inset of
  // ⌈0.35 × `fontPixels`⌉ on every side. With `backing`, the whole picture is a black rounded
  // box at alpha 0.55 with that inset as its corner radius; without, the text casts a soft
  // black shadow downwards.
  static std::optional<PixelImage> rasterize(const Key& key);

  std::size_t cachedImageCount() const;

 private:
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  mutable std::mutex mutex_;
  std::unordered_map<Key, PixelImage, KeyHash> cache_;
};

}  // namespace quorvale
