#include "core/render/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vips/vips8>

#include "core/platform/images/vips_runtime.hpp"

namespace quorvale {
namespace {

// The width of the ink libvips draws for `text` in `font`, with tabular figures, at 72 dots per
// inch (a point is a pixel); libvips crops what it draws to the ink.
int inkWidthIn(const std::string& font, const char* text) {
  const std::string markup = std::string("<span font_features=\"tnum\">") + text + "</span>";
  const vips::VImage image = vips::VImage::text(
      markup.c_str(), vips::VImage::option()->set("font", font.c_str())->set("dpi", 72));
  return image.width();
}

int inkWidthOf(const LaidOutText& laid) {
  int left = laid.pixels.width(), right = -1;
  for (std::int32_t y = 0; y < laid.pixels.height(); ++y)
    for (std::int32_t x = 0; x < laid.pixels.width(); ++x)
      if (laid.pixels.pixel(x, y)[3] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right - left + 1;
}

// Captions, burn-ins and watermark texts are set in the interface's bold face, so a frame reads
// as the window around it does: the ink of each text is as wide as Inter Bold draws it, and
// not as wide as the fallback face draws it.
TEST(TextLayout, TextIsSetInTheInterfacesBoldFace) {
  ASSERT_TRUE(vipsIsReady());
  for (const char* text : {"Hamburgefonstiv", "Day 3 \xC2\xB7 Lisbon", "00:01:12:05"}) {
    SCOPED_TRACE(text);
    const auto laid = layOutText(text, 48, RGBA::white(), TextAlignment::left, 4000);
    ASSERT_TRUE(laid.has_value());
    const int width = inkWidthOf(*laid);
    EXPECT_NEAR(width, inkWidthIn("Inter Bold 48", text), 1);
    EXPECT_GT(std::abs(width - inkWidthIn("DejaVu Sans Bold 48", text)), 2);
  }
}

}  // namespace
}  // namespace quorvale
