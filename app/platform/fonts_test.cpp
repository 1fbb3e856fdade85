#include "app/platform/fonts.hpp"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

namespace fonts_test {

using namespace quorvale::app;

// The packages are part of the build's dependencies: a machine without them fails here rather
// than drawing every text in a look-alike.
TEST(Fonts, BothFacesAreThereInEveryWeight) {
  EXPECT_TRUE(missingFonts().isEmpty()) << missingFonts().join(", ").toStdString();
}

// The digits face is the interface face with figures of one width: in every weight its digits
// share an advance, while its letters and spaces measure as the interface face's do, so a text
// set with monospaced digits sits among its neighbours without changing face.
TEST(Fonts, TheDigitsFaceIsTheInterfaceFaceWithFiguresOfOneWidth) {
  const QString digits = QStringLiteral("0123456789");
  for (const auto weight : {FontWeight::light, FontWeight::regular, FontWeight::medium,
                            FontWeight::semibold, FontWeight::bold, FontWeight::heavy}) {
    SCOPED_TRACE(int(qtWeight(weight)));
    const QFont tabular = makeFont(FontFace::digits, 40, weight, false, 96);
    const QFont interface = makeFont(FontFace::interface, 40, weight, false, 96);
    EXPECT_EQ(QFontInfo(tabular).family(), familyName(FontFace::digits));
    EXPECT_EQ(QFontInfo(tabular).weight(), qtWeight(weight));
    const QFontMetricsF tab(tabular), plain(interface);
    const double one = tab.horizontalAdvance(QChar(u'0'));
    for (const QChar digit : digits)
      EXPECT_NEAR(tab.horizontalAdvance(digit), one, one * 0.005) << QString(digit).toStdString();
    // The interface face's own figures are proportional: one is narrower than zero.
    EXPECT_LT(plain.horizontalAdvance(QChar(u'1')), plain.horizontalAdvance(QChar(u'0')) * 0.9);
    for (const QString& word : {QStringLiteral("fps"), QStringLiteral("Frames"),
                                QStringLiteral(" \u00B7 "), QStringLiteral("MB as H")})
      EXPECT_DOUBLE_EQ(tab.horizontalAdvance(word), plain.horizontalAdvance(word))
          << word.toStdString();
    EXPECT_DOUBLE_EQ(tab.ascent(), plain.ascent());
    EXPECT_DOUBLE_EQ(tab.descent(), plain.descent());
  }
}

TEST(Fonts, HalfPointsSurviveTheResolution) {
  const QFont font = makeFont(FontFace::interface, 14.5, FontWeight::semibold, true, 96);
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.5 * 72.0 / 96.0);
  EXPECT_EQ(font.weight(), QFont::DemiBold);
  EXPECT_TRUE(font.italic());
  // One point is one logical pixel: the font's em is its size in pixels.
  EXPECT_NEAR(QFontInfo(font).pixelSize(), 14.5, 0.5);
}

}  // namespace fonts_test
