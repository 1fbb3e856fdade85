#include "app/platform/symbol_icons.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

namespace symbol_icons_test {

using namespace quorvale::app;

TEST(SymbolIcons, EverySymbolGivesAPixmapTintedInOneColour) {
  const QColor tint(245, 165, 36);
  for (const auto& entry : symbolTable()) {
    SCOPED_TRACE(std::string(entry.symbol));
    const QPixmap pixmap = symbolPixmap(entry.symbol, 12, tint, 2.0);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(24, 24));
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(12, 12));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qAlpha(p) < 250) continue;
        ++opaque;
        EXPECT_EQ(p & RGB_MASK, tint.rgb() & RGB_MASK) << x << "," << y;
      }
    EXPECT_GT(opaque, 4) << "symbol draws nothing";
  }
}

TEST(SymbolIcons, TableLookupAndUnknownNames) {
  ASSERT_TRUE(symbolSource("plus"));
  EXPECT_EQ(symbolSource("plus")->themeIcon, "list-add-symbolic");
  EXPECT_FALSE(symbolSource("no.such.symbol"));
  EXPECT_TRUE(symbolPixmap("no.such.symbol", 12, Qt::white, 1).isNull());
  EXPECT_TRUE(symbolPixmap("plus", 0, Qt::white, 1).isNull());
}

TEST(SymbolIcons, CachedPerColour) {
  const QPixmap a = symbolPixmap("trash", 16, Qt::white, 1);
  const QPixmap b = symbolPixmap("trash", 16, Qt::white, 1);
  const QPixmap c = symbolPixmap("trash", 16, Qt::red, 1);
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_NE(a.cacheKey(), c.cacheKey());
}

// Symbols that read as something else when taken from the icon theme or drawn centred: the info
// mark must be a ring around an upright stroke (the theme's is a light bulb), the orientation
// toggle a portrait page with a turning arrow beside it (a centred page over an arc reads as a
// microphone), and the four arrows arrows (the theme's are chevrons). Points are in the
// symbol's 16-unit square.
TEST(SymbolIcons, InfoAndOrientationReadAsWhatTheyMean) {
  struct Probe {
    double x, y;
    bool inked;
  };
  const struct {
    const char* symbol;
    std::vector<Probe> probes;
  } cases[] = {
      {"info.circle",
       {{1.6, 8, true},
        {14.4, 8, true},
        {8, 9.5, true},
        {8, 4.9, true},
        {4.5, 8, false},
        {11.5, 8, false}}},
      {"rectangle.portrait.rotate",
       {{1.5, 12, true}, {8.5, 12, true}, {12.86, 3.14, true}, {3, 2, false}, {12, 12, false}}},
      // Arrows, not chevrons: a shaft through the middle behind the head.
      {"arrow.left", {{12.5, 8, true}, {8, 8, true}, {4, 6.5, true}, {12, 3, false}}},
      {"arrow.right", {{3.5, 8, true}, {8, 8, true}, {12, 6.5, true}, {4, 3, false}}},
      {"arrow.up", {{8, 12.5, true}, {8, 8, true}, {6.5, 4, true}, {3, 12, false}}},
      {"arrow.down", {{8, 3.5, true}, {8, 8, true}, {6.5, 12, true}, {3, 4, false}}},
  };
  const double scale = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const QImage image = symbolPixmap(c.symbol, 16, Qt::white, scale)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.width(), 64);
    for (const Probe& p : c.probes) {
      const int alpha =
          qAlpha(image.pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale)));
      EXPECT_EQ(alpha > 128, p.inked) << "at " << p.x << ", " << p.y << ": alpha " << alpha;
    }
  }
}

}  // namespace symbol_icons_test
