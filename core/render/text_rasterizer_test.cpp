#include "core/render/text_rasterizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace text_rasterizer_test {

using Key = TextRasterizer::Key;

Key keyFor(std::string text, std::int64_t fontPixels = 40, bool backing = false,
           double alignment = 0.0, std::int64_t maxWidth = 1000, RGBA color = RGBA::white()) {
  Key key;
  key.text = std::move(text);
  key.fontPixels = fontPixels;
  key.color = color;
  key.backing = backing;
  key.alignment = alignment;
  key.maxWidth = maxWidth;
  return key;
}

PixelImage drawn(const Key& key) {
  auto image = TextRasterizer::rasterize(key);
  EXPECT_TRUE(image.has_value()) << key.text;
  return image.value_or(PixelImage());
}

// No colour channel may exceed alpha in premultiplied pixels.
bool isPremultiplied(const PixelImage& image) {
  for (std::int32_t y = 0; y < image.height(); ++y)
    for (std::int32_t x = 0; x < image.width(); ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) return false;
    }
  return true;
}

struct Box {
  std::int32_t minX = std::numeric_limits<std::int32_t>::max();
  std::int32_t minY = std::numeric_limits<std::int32_t>::max();
  std::int32_t maxX = -1;
  std::int32_t maxY = -1;
  double midX() const { return (minX + maxX + 1) / 2.0; }
};

// Where the glyphs of light text are: pixels whose red channel is bright, so neither a black
// backing nor a black shadow counts.
Box glyphBox(const PixelImage& image, std::int32_t fromRow = 0,
             std::int32_t toRow = std::numeric_limits<std::int32_t>::max()) {
  Box box;
  for (std::int32_t y = std::max(fromRow, 0); y < std::min(toRow, image.height()); ++y)
    for (std::int32_t x = 0; x < image.width(); ++x)
      if (image.pixel(x, y)[0] > 128) {
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
      }
  return box;
}

constexpr std::int32_t insetAt40 = 14;

TEST(TextRasterizer, OneLineIsItsLayoutBoxWithAnInsetAllRound) {
  for (const bool backing : {false, true}) {
    SCOPED_TRACE(backing);
    const PixelImage image = drawn(keyFor("Caption", 40, backing));
    // A bold sans line at 40 pixels is between 40 and 60 pixels high.
    EXPECT_GE(image.height(), 2 * insetAt40 + 40);
    EXPECT_LE(image.height(), 2 * insetAt40 + 60);
    EXPECT_GT(image.width(), 2 * insetAt40 + 100);
    EXPECT_LT(image.width(), 2 * insetAt40 + 250);
    EXPECT_TRUE(isPremultiplied(image));
    // The glyphs stay inside the inset (anti-aliasing may touch its inner edge).
    const Box glyphs = glyphBox(image);
    EXPECT_GE(glyphs.minX, insetAt40 - 2);
    EXPECT_GE(glyphs.minY, insetAt40 - 2);
    EXPECT_LE(glyphs.maxX, image.width() - insetAt40 + 1);
    EXPECT_LE(glyphs.maxY, image.height() - insetAt40 + 1);
  }
}

TEST(TextRasterizer, SizeFollowsTheLinesNotTheInk) {
  // Glyphs of very different heights and widths on one line give one line height, and digits
  // of a running frame number keep one width, so a burn-in does not jump from frame to frame.
  const std::int32_t height = drawn(keyFor("Ag")).height();
  for (const char* text : {"ace", "...", "-", "\xC3\x81gy", "0", "1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(drawn(keyFor(text)).height(), height);
  }
  EXPECT_EQ(drawn(keyFor("0")).width(), drawn(keyFor("1")).width());
  EXPECT_EQ(drawn(keyFor("0000")).width(), drawn(keyFor("0908")).width());
}

TEST(TextRasterizer, LineBreaksAtTheEndsAreTrimmedButSpacesAreKept) {
  const PixelImage plain = drawn(keyFor("ab"));
  const PixelImage padded = drawn(keyFor("  ab\n"));
  EXPECT_EQ(padded.height(), plain.height());
  EXPECT_GT(padded.width(), plain.width() + 10);  // two spaces of about 11 pixels
  // The spaces are on the left: the glyphs move right.
  EXPECT_GT(glyphBox(padded).minX, glyphBox(plain).minX + 10);

  EXPECT_EQ(drawn(keyFor("\r\n\xE2\x80\xA8"
                         "ab\n\n\xC2\x85")),
            plain);
  const PixelImage twoLines = drawn(keyFor("ab\n\ncd"));
  EXPECT_GT(twoLines.height(), plain.height() + 2 * 40);  // the empty line between counts
}

TEST(TextRasterizer, NothingToDraw) {
  const Key cases[] = {
      keyFor(""),
      keyFor("\n"),
      keyFor("\r\n\n\xE2\x80\xA9\xC2\x85"),
      keyFor("text", 0),
      keyFor("text", -40),
      keyFor("text", TextRasterizer::maximumFontPixels + 1),
      keyFor("text", std::numeric_limits<std::int64_t>::max()),
  };
  TextRasterizer rasterizer;
  for (const Key& key : cases) {
    SCOPED_TRACE(key.text + " at " + std::to_string(key.fontPixels));
    EXPECT_FALSE(TextRasterizer::rasterize(key).has_value());
    EXPECT_FALSE(rasterizer.image(key).has_value());
  }
  EXPECT_EQ(rasterizer.cachedImageCount(), 0U);
}

TEST(TextRasterizer, TextColourIsPremultipliedIntoThePixels) {
  const RGBA colors[] = {RGBA::white(), RGBA(1, 0, 0), RGBA(0.2, 0.4, 0.6), RGBA(1, 1, 1, 0.5),
                         RGBA(0.8, 0.6, 0.0, 0.25)};
  for (const RGBA& color : colors) {
    for (const bool backing : {false, true}) {
      SCOPED_TRACE(testing::Message() << color.red << " " << color.green << " " << color.blue << " "
                                      << color.alpha << " backing " << backing);
      const PixelImage image = drawn(keyFor("Hello", 40, backing, 0, 1000, color));
      EXPECT_TRUE(isPremultiplied(image));
      // The backing and the shadow are black, so inside a glyph each channel is the text's
      // colour times its alpha.
      std::uint8_t brightest[3] = {0, 0, 0};
      for (std::int32_t y = 0; y < image.height(); ++y)
        for (std::int32_t x = 0; x < image.width(); ++x)
          for (int c = 0; c < 3; ++c) brightest[c] = std::max(brightest[c], image.pixel(x, y)[c]);
      const double components[3] = {color.red, color.green, color.blue};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(brightest[c], std::round(components[c] * color.alpha * 255), 1.0) << c;
    }
  }
}

TEST(TextRasterizer, BackingIsADarkRoundedBoxOverTheWholePicture) {
  const PixelImage image = drawn(keyFor("Hello", 40, true));
  const std::int32_t w = image.width();
  const std::int32_t h = image.height();
  // Corners are cut off by the radius of 14 pixels; the middle of each side is covered.
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    EXPECT_EQ(image.pixel(x, y)[3], 0) << x << "," << y;
  for (const auto& [x, y] : {std::pair{w / 2, 0}, {w / 2, h - 1}, {0, h / 2}, {w - 1, h / 2}}) {
    const std::uint8_t* p = image.pixel(x, y);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[3], 140) << x << "," << y;  // black at 0.55
  }
  // Along the top edge the arc fades in smoothly.
  bool partial = false;
  for (std::int32_t x = 1; x <= insetAt40; ++x) {
    EXPECT_GE(image.pixel(x, 0)[3], image.pixel(x - 1, 0)[3]) << x;
    partial = partial || (image.pixel(x, 0)[3] > 0 && image.pixel(x, 0)[3] < 140);
  }
  EXPECT_TRUE(partial);
}

TEST(TextRasterizer, WithoutBackingTheTextCastsAShadowDownwards) {
  const PixelImage image = drawn(keyFor("Hello", 40, false));
  for (const auto& [x, y] : {std::pair{0, 0}, {image.width() - 1, image.height() - 1}})
    EXPECT_EQ(image.pixel(x, y)[3], 0);
  // Shadow pixels are black; their weight lies below the glyphs'.
  double shadowRows = 0, shadowWeight = 0, glyphRows = 0, glyphWeight = 0;
  for (std::int32_t y = 0; y < image.height(); ++y)
    for (std::int32_t x = 0; x < image.width(); ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      if (p[0] == 0 && p[3] > 0) {
        shadowRows += y * p[3];
        shadowWeight += p[3];
      } else if (p[0] > 128) {
        glyphRows += y * p[0];
        glyphWeight += p[0];
      }
    }
  ASSERT_GT(shadowWeight, 0);
  ASSERT_GT(glyphWeight, 0);
  EXPECT_GT(shadowRows / shadowWeight, glyphRows / glyphWeight + 0.5);
}

TEST(TextRasterizer, LongTextWrapsAtTheMaximumWidth) {
  const std::string caption = "A long caption that has to wrap over several lines of the frame";
  const PixelImage wrapped = drawn(keyFor(caption, 40, true, 0.5, 300));
  EXPECT_LE(wrapped.width(), 300 + 2 * insetAt40);
  EXPECT_GE(wrapped.height(), 2 * insetAt40 + 4 * 40);
  const PixelImage unwrapped = drawn(keyFor(caption, 40, true, 0.5, 4000));
  EXPECT_GT(unwrapped.width(), 1000);
  EXPECT_EQ(unwrapped.height(), drawn(keyFor("A", 40, true)).height());

  // Lines are never narrower than the font size, and a word wider than the line is broken.
  const PixelImage narrow = drawn(keyFor("Unbreakable", 40, true, 0.5, 1));
  EXPECT_LE(narrow.width(), 40 + 2 * insetAt40);
  EXPECT_GT(narrow.height(), 2 * insetAt40 + 3 * 40);
}

TEST(TextRasterizer, AlignmentSetsTheShortLineLeftCentredOrRight) {
  enum Side { left, centre, right };
  const struct {
    double alignment;
    Side side;
  } cases[] = {{0, left},    {0.2, left}, {0.25, centre},         {0.5, centre}, {0.75, centre},
               {0.8, right}, {1, right},  {std::nan(""), centre}, {-3, left},    {7, right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    const PixelImage image = drawn(keyFor("i\nWWWWWWWW", 40, true, c.alignment));
    const std::int32_t lineHeight = (image.height() - 2 * insetAt40) / 2;
    const Box shortLine = glyphBox(image, 0, insetAt40 + lineHeight);
    ASSERT_GE(shortLine.maxX, 0);
    const double w = image.width();
    switch (c.side) {
      case left:
        EXPECT_LT(shortLine.midX(), 0.2 * w);
        break;
      case centre:
        EXPECT_NEAR(shortLine.midX(), 0.5 * w, 3.0);
        break;
      case right:
        EXPECT_GT(shortLine.midX(), 0.8 * w);
        break;
    }
  }
}

TEST(TextRasterizer, MarkupInUserTextIsDrawnLiterally) {
  // libvips takes Pango markup: were it not escaped, these would fail to draw or change the
  // font instead of showing their characters.
  EXPECT_TRUE(TextRasterizer::rasterize(keyFor("Tom & Jerry <3")).has_value());
  EXPECT_GT(drawn(keyFor("Tom & Jerry <3")).width(), drawn(keyFor("Tom  Jerry 3")).width() + 20);
  EXPECT_GT(drawn(keyFor("&amp;")).width(), drawn(keyFor("&")).width() + 60);
  EXPECT_GT(drawn(keyFor("<b>x</b>")).width(), 4 * drawn(keyFor("x")).width());
  const PixelImage oneLine = drawn(keyFor("x"));
  EXPECT_EQ(drawn(keyFor("<span size=\"100000\">x</span>")).height(), oneLine.height());
  EXPECT_EQ(drawn(keyFor("\"quoted\" 'single' ]]> <!-- -->")).height(), oneLine.height());
  // Invalid UTF-8 and control characters still draw, rather than losing the whole text (the
  // replacement character comes from the fallback font, whose lines are a little taller).
  for (const std::string& text : {std::string("IMG\xFF\xFE.JPG"), std::string("a\001b\177"),
                                  std::string("cut\xE2\x80"), std::string("nul\0byte", 8)}) {
    SCOPED_TRACE(text);
    EXPECT_NEAR(drawn(keyFor(text)).height(), oneLine.height(), 4);
  }
}

TEST(TextRasterizer, CacheGivesTheSameImageForTheSameKey) {
  TextRasterizer rasterizer;
  const Key key = keyFor("Cached", 24, true);
  const auto first = rasterizer.image(key);
  const auto second = rasterizer.image(key);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->data(), second->data());  // the stored picture, not a new drawing
  EXPECT_EQ(*first, *TextRasterizer::rasterize(key));
  EXPECT_EQ(rasterizer.cachedImageCount(), 1U);

  // Every field is part of the key.
  Key other = key;
  other.color = RGBA(1, 0, 0);
  const auto red = rasterizer.image(other);
  ASSERT_TRUE(red);
  EXPECT_NE(red->data(), first->data());
  EXPECT_NE(*red, *first);
  other = key;
  other.alignment = 0.4;  // same drawing, still another key
  ASSERT_TRUE(rasterizer.image(other));
  EXPECT_EQ(rasterizer.cachedImageCount(), 3U);

  // A key with a NaN alignment equals no key: it is drawn but never stored.
  other.alignment = std::nan("");
  ASSERT_TRUE(rasterizer.image(other));
  EXPECT_EQ(rasterizer.cachedImageCount(), 3U);
}

TEST(TextRasterizer, AFullCacheIsEmptiedBeforeTheNextStore) {
  TextRasterizer rasterizer;
  for (std::size_t i = 0; i < TextRasterizer::limit; ++i)
    ASSERT_TRUE(rasterizer.image(keyFor(std::to_string(i), 8)));
  EXPECT_EQ(rasterizer.cachedImageCount(), TextRasterizer::limit);
  ASSERT_TRUE(rasterizer.image(keyFor("0", 8)));  // a hit stores nothing
  EXPECT_EQ(rasterizer.cachedImageCount(), TextRasterizer::limit);
  ASSERT_TRUE(rasterizer.image(keyFor("one more", 8)));
  EXPECT_EQ(rasterizer.cachedImageCount(), 1U);
}

TEST(TextRasterizer, ManyThreadsShareOneRasterizer) {
  TextRasterizer rasterizer;
  const std::vector<Key> keys = {keyFor("00:00:01:00", 20), keyFor("Caption", 20, true),
                                 keyFor("Media offline", 20, false, 0.5),
                                 keyFor("wrapped text here", 20, true, 1, 60)};
  std::vector<PixelImage> expected;
  for (const Key& key : keys) expected.push_back(drawn(key));

  std::vector<int> mismatches(8, 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t)
      threads.emplace_back([&, t] {
        for (std::size_t i = 0; i < 40; ++i) {
          const std::size_t k = (i + t) % keys.size();
          const auto image = rasterizer.image(keys[k]);
          if (!image || *image != expected[k]) ++mismatches[t];
        }
      });
  }
  for (const int m : mismatches) EXPECT_EQ(m, 0);
  EXPECT_EQ(rasterizer.cachedImageCount(), keys.size());
}

}  // namespace text_rasterizer_test
}  // namespace quorvale
