#pragma once

// Reduces one GIF frame to a palette of its own (at most 256 colours, chosen by libimagequant)
// and the frame's pixels as indices into it, dithered. Quantisers share nothing, so several
// can work on different frames at once, each on a thread of its own.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/pixel_image.hpp"

struct liq_attr;

namespace quorvale {

// A frame as a GIF stores it: one palette index per pixel, row after row, and its palette.
struct GIFIndexedFrame {
  std::vector<std::uint8_t> indices;
  // RGB triples; the entries past `paletteEntries` are black.
  std::array<std::uint8_t, 256 * 3> palette{};
  // 2…256: a GIF colour table holds at least two colours, so a frame of one colour gets a
  // black spare.
  std::uint16_t paletteEntries = 0;

  bool operator==(const GIFIndexedFrame&) const = default;
};

class GIFFrameQuantiser {
 public:
  GIFFrameQuantiser();
  GIFFrameQuantiser(GIFFrameQuantiser&&) noexcept;
  GIFFrameQuantiser& operator=(GIFFrameQuantiser&&) noexcept;
  GIFFrameQuantiser(const GIFFrameQuantiser&) = delete;
  GIFFrameQuantiser& operator=(const GIFFrameQuantiser&) = delete;
  ~GIFFrameQuantiser();

  // The palette and indices of `frame` (premultiplied RGBA, drawn over black where it is not
  // opaque); none when the picture is empty or can't be quantised.
  std::optional<GIFIndexedFrame> quantise(const PixelImage& frame);

  // libimagequant spreads each frame over threads of its OpenMP runtime, which on frames of a
  // GIF's size spend more time waiting for each other than working; a thread that quantises
  // frames of its own beside others calls this once so that its quantisers stay on it.
  static void keepOnThisThread();

 private:
  struct AttrDeleter {
    void operator()(liq_attr* attr) const;
  };
  std::unique_ptr<liq_attr, AttrDeleter> attr_;
  // A copy of a frame with its transparency flattened, when one is not opaque.
  std::vector<std::uint8_t> opaque_;
};

}  // namespace quorvale
