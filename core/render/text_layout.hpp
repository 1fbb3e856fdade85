#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base/pixel_image.hpp"
#include "core/base/rgba.hpp"

namespace quorvale {

enum class TextAlignment { left, center, right };

// Text set in the bold interface font and drawn in one colour, with the box its lines occupy:
// the advance widths and line heights of the layout, not the ink, so that spaces count and a
// text whose glyphs change (a running frame number) keeps its place.
struct LaidOutText {
  // Premultiplied; the colour's alpha is applied. Glyphs may reach a little beyond the box.
  PixelImage pixels;
  // The layout box inside `pixels`, in pixels from the top-left corner.
  std::int32_t boxX = 0;
  std::int32_t boxY = 0;
  std::int32_t boxWidth = 0;
  std::int32_t boxHeight = 0;
};

// Lays out `text` literally (markup characters are drawn as they are; invalid UTF-8 becomes
// replacement characters) at `fontPixels`, wrapping lines wider than `wrapWidth` at word
// boundaries, or inside a word that is wider on its own. Nothing when the text engine cannot
// draw it or the text occupies no space.
std::optional<LaidOutText> layOutText(std::string_view text, std::int32_t fontPixels,
                                      const RGBA& color, TextAlignment alignment,
                                      std::int32_t wrapWidth);

}  // namespace quorvale
