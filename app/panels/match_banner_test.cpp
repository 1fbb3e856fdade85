/*
 * Checks the offer banner against a real workspace fixture and the glyph's geometry as plain
 * numbers. The banner tests share one suggestion, built by a helper, and read the outcome from the
 * sequence size, the undo count and the editor's state. The layout tests set a text scale before
 * building the banner, then size it through its own width and height answers. The glyph test needs
 * no widget, since the shapes come from a static function.
 */
#include "app/panels/match_banner.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cmath>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace match_banner_test {

using testing::ScopedTextScale;
using testing::WorkspaceFixture;

// A 4:3 photo against a 1920 × 1080 sequence keeps the width and gives 1920 × 3 / 4 = 1440 for the
// height. The result is dereferenced unchecked, so these arguments must yield a suggestion.
AspectMatchSuggestion fourByThree() {
  return *AspectMatchSuggestion::suggest({4000, 3000}, {1920, 1080}, 0.03);
}

TEST(MatchBanner, OffersThePhotosShapeAndMatchIsOneStepThatUndoes) {
  WorkspaceFixture f(testing::timeline(3));
  // The editor needs the offer as well as the banner: the banner's copy supplies the texts, while
  // matching acts on the editor's.
  f.workspace->editor().setMatchSuggestion(fourByThree());
  MatchBanner banner(f.workspace.get(), fourByThree());
  EXPECT_EQ(banner.matchButton()->text(), "Match 1920 × 1440");
  EXPECT_EQ(banner.matchButton()->toolTip(),
            "Change the sequence to 1920 × 1440 (4:3). You can undo this.");
  EXPECT_EQ(banner.explanationLabel()->text(),
            "They're 4:3; the sequence is 16:9, so they'd show with bars.");
  EXPECT_EQ(banner.titleLabel()->text(), "Match the sequence to your photos?");
  EXPECT_EQ(banner.closeButton()->toolTip(), "Keep 16:9");

  QTest::mouseClick(banner.matchButton(), Qt::LeftButton);
  EXPECT_EQ(f.workspace->sequence().size(), (PixelSize{1920, 1440}));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Match Sequence to Images"});
  EXPECT_FALSE(f.workspace->editor().matchSuggestion().has_value());
  EXPECT_TRUE(f.workspace->editor().sequenceSizeChosen());
  f.document.undo();
  EXPECT_EQ(f.workspace->sequence().size(), (PixelSize{1920, 1080}));

  // The offer is gone now: a second click changes nothing and records nothing.
  f.document.redo();
  // Back at 1920 × 1080, a match that still applied would show as a height of 1440; after the redo
  // alone it would change nothing visible.
  f.document.undo();
  const auto before = f.undo.count();
  banner.match();
  EXPECT_EQ(f.workspace->sequence().size(), (PixelSize{1920, 1080}));
  EXPECT_EQ(f.undo.count(), before);
}

TEST(MatchBanner, CloseKeepsTheShapeWithoutAStep) {
  WorkspaceFixture f(testing::timeline(3));
  f.workspace->editor().setMatchSuggestion(fourByThree());
  MatchBanner banner(f.workspace.get(), fourByThree());
  QTest::mouseClick(banner.closeButton(), Qt::LeftButton);
  EXPECT_FALSE(f.workspace->editor().matchSuggestion().has_value());
  // Closing counts as a choice of size just as matching does, though it leaves nothing to undo.
  EXPECT_TRUE(f.workspace->editor().sequenceSizeChosen());
  EXPECT_EQ(f.undo.count(), 0);
}

TEST(MatchBanner, StaysWithinItsWidthAndWrapsAtLargeText) {
  ScopedTextScale large(1.25);
  WorkspaceFixture f;
  MatchBanner banner(f.workspace.get(), fourByThree());
  const int width = banner.widthFor(1400);
  // With 1400 points available the frame stops at 775, plus the outer margin of 12 on both sides.
  EXPECT_EQ(width, 775 + 24);
  banner.resize(width, banner.heightForWidth(width));
  banner.show();
  EXPECT_LE(banner.frame()->width(), 775);
  EXPECT_TRUE(banner.explanationLabel()->wordWrap());
  // Narrower than its text, the explanation takes more lines rather than cutting it off.
  const int oneLine = banner.heightForWidth(width);
  EXPECT_GT(banner.heightForWidth(420), oneLine);
}

// In a narrow monitor both texts keep every letter: each label is as tall as its text at its
// width and lies within the banner's frame.
TEST(MatchBanner, ANarrowBannerWrapsItsTitleRatherThanCutIt) {
  for (const double scale : testing::textScales) {
    ScopedTextScale scoped(scale);
    WorkspaceFixture f;
    MatchBanner banner(f.workspace.get(), fourByThree());
    for (const int width : {300, 360, 420}) {
      SCOPED_TRACE(::testing::Message() << width << " wide at " << scale);
      banner.resize(width, banner.heightForWidth(width));
      banner.show();
      QApplication::processEvents();
      for (const QLabel* label : banner.frame()->findChildren<QLabel*>()) {
        // The rectangle's 100000 height leaves room for any number of wrapped lines, so only the
        // label's width shapes the result. A single word too long to wrap would come back wider
        // than the label.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                               Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
        // The label's right edge, taken in the frame's coordinates, catches a label that holds its
        // text but runs out of the frame.
        EXPECT_LE(label->mapTo(banner.frame(), QPoint(label->width(), 0)).x(),
                  banner.frame()->width());
      }
    }
  }
}

TEST(ShapeGlyph, DrawsThePhotoInsideTheCanvasAndNothingForZeroSides) {
  struct Case {
    PixelSize image, canvas;
    QSizeF box, picture;
  };
  // Sizes are worked out by hand. In the first case the 16:9 canvas fills the 34 width and is
  // 19.125 high; the 4:3 photo fits that height at 25.5 wide, and losing 4 on each axis leaves
  // 21.5 × 15.125. A canvas of zero width collapses to a line, where subtracting 4 must stop at
  // zero, while a zero height falls back to a square.
  const Case cases[] = {
      {{4000, 3000},
       {1920, 1080},
       {34, 34 / (16.0 / 9)},
       {34 / (16.0 / 9) * 4 / 3 - 4, 34 / (16.0 / 9) - 4}},
      {{3000, 4000},
       {1920, 1080},
       {34, 34 / (16.0 / 9)},
       {34 / (16.0 / 9) * 0.75 - 4, 34 / (16.0 / 9) - 4}},
      {{1080, 1920}, {1080, 1920}, {26 * 0.5625, 26}, {26 * 0.5625 - 4, 22}},
      {{4000, 3000}, {0, 1080}, {0, 26}, {0, 0}},
      {{0, 0}, {0, 0}, {26, 26}, {22, 22}},
      {{4000, 0}, {1920, 0}, {26, 26}, {22, 22}},
  };
  for (const Case& c : cases) {
    const auto [box, picture] = ShapeGlyph::shapes(c.image, c.canvas);
    for (double v : {box.x(), box.y(), box.width(), box.height(), picture.x(), picture.y(),
                     picture.width(), picture.height()})
      ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(box.width(), c.box.width(), 1e-9);
    EXPECT_NEAR(box.height(), c.box.height(), 1e-9);
    EXPECT_NEAR(picture.width(), c.picture.width(), 1e-9);
    EXPECT_NEAR(picture.height(), c.picture.height(), 1e-9);
    // Half of 34 × 26 is 17 and 13, and the centre must hold even for the collapsed shapes.
    EXPECT_NEAR(box.center().x(), 17, 1e-9);
    EXPECT_NEAR(picture.center().y(), 13, 1e-9);
  }
}

}  // namespace match_banner_test
}  // namespace quorvale::app
