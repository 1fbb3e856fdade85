#include "app/platform/symbol_icons.hpp"

#include <gtest/gtest.h>

#include <QImage>

namespace {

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

}  // namespace
