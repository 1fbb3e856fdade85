#include "app/platform/fonts.hpp"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

namespace {

using namespace quorvale::app;

// The packages are part of the build's dependencies: a machine without them fails here rather
// than drawing every text in a look-alike.
TEST(Fonts, InterInEveryWeightAndJetBrainsMonoAreInstalled) {
  EXPECT_TRUE(missingFonts().isEmpty()) << missingFonts().join(", ").toStdString();
  const QFontInfo mono(makeFont(FontFace::digits, 12, FontWeight::regular, false, 96));
  EXPECT_EQ(mono.family(), QStringLiteral("JetBrains Mono"));
  EXPECT_TRUE(mono.fixedPitch());
}

TEST(Fonts, HalfPointsSurviveTheResolution) {
  const QFont font = makeFont(FontFace::interface, 14.5, FontWeight::semibold, true, 96);
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.5 * 72.0 / 96.0);
  EXPECT_EQ(font.weight(), QFont::DemiBold);
  EXPECT_TRUE(font.italic());
  // One point is one logical pixel: the font's em is its size in pixels.
  EXPECT_NEAR(QFontInfo(font).pixelSize(), 14.5, 0.5);
}

}  // namespace
