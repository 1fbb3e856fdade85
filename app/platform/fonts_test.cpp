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

// Only a text made of figures takes the digits face; a word or a unit anywhere keeps the whole
// text in the interface face, so no sentence is ever set in the coding font.
TEST(Fonts, OnlyTextsOfFiguresTakeTheDigitsFace) {
  const struct {
    const char16_t* text;
    FontFace face;
  } cases[] = {
      {u"48", FontFace::digits},
      {u"00:00:12:00", FontFace::digits},
      {u"1920 \u00D7 1080 \u00B7 16:9", FontFace::digits},
      {u"42%", FontFace::digits},
      {u"\u22121\u00D7", FontFace::digits},
      {u"-0.35", FontFace::digits},
      {u"1\u202F234", FontFace::digits},
      {u"12 clips \u00B7 0:40", FontFace::interface},
      {u"0.4s in total \u00B7 edits apply to all", FontFace::interface},
      {u"24 fps", FontFace::interface},
      {u"5s", FontFace::interface},
      {u"4K", FontFace::interface},
      {u"\u2248 7.7 MB", FontFace::interface},
      {u"e.g. 15s \u2014 now 0:40", FontFace::interface},
      {u"\u2014", FontFace::interface},
      {u"", FontFace::interface},
      {u" : ", FontFace::interface},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(figureFace(text), c.face) << text.toStdString();
  }
}

}  // namespace
