/*
 * Checks the cap sizes at several text scales, the texts and accessibility labels, and the painted
 * pixels of KeyCaps. Each test fixes the text scale first, because the widget reads the shared one
 * whenever it measures or paints. The chords below are shared by the tests and never changed.
 */
#include "app/onboarding/key_caps.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {
namespace key_caps_test {

const KeyChord del{KeyKind::delete_};
const KeyChord left{KeyKind::leftArrow};
const KeyChord space{KeyKind::space};
const KeyChord all{U'e', KeyModifiers::command | KeyModifiers::option | KeyModifiers::shift |
                             KeyModifiers::control};

TEST(KeyCaps, CapSizesFollowTheTextSize) {
  const struct {
    double scale;
    bool compact;
    double font;
    int width, height;
  } cases[] = {
      {1.0, false, 11.5, 24, 21}, {1.1, false, 12.5, 26, 23}, {1.25, false, 14.5, 30, 26},
      {1.0, true, 10.5, 20, 19},  {1.1, true, 11.5, 22, 21},  {1.25, true, 13, 25, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << (c.compact ? " compact" : ""));
    // Has to stay in scope until the last check of the case, since fontSize, capFrames and
    // sizeHint each read the scale again.
    const testing::ScopedTextScale scale(c.scale);
    const KeyCaps caps({left, left, left}, c.compact);
    EXPECT_DOUBLE_EQ(caps.fontSize(), c.font);
    const auto frames = caps.capFrames();
    ASSERT_EQ(frames.size(), 3u);
    // Equal chords make caps of one size, never below the minimum frame, 3 points apart.
    for (const QRectF& frame : frames) {
      EXPECT_GE(frame.width(), c.width);
      EXPECT_EQ(frame.width(), frames[0].width());
      EXPECT_EQ(frame.height(), c.height);
    }
    EXPECT_EQ(frames[1].left() - frames[0].right(), KeyCaps::gap);
    // Three caps have two gaps between them and none after the last: at scale 1.0 with regular
    // caps that is 3 * 24 + 2 * 3 = 78. The gap stays 3 at the larger scales too.
    EXPECT_EQ(caps.sizeHint(), QSize(static_cast<int>(3 * frames[0].width() + 2 * 3), c.height));
  }
}

TEST(KeyCaps, TextsLabelsAndWideCaps) {
  const testing::ScopedTextScale scale(1.0);
  // The modifiers appear in a fixed order, since combined flags carry none, and the lower-case e
  // is shown as a capital.
  EXPECT_EQ(KeyCaps::capText(all), QStringLiteral("Ctrl+Alt+Shift+Meta+E"));
  EXPECT_EQ(KeyCaps::capText(space), QStringLiteral("Space"));
  EXPECT_EQ(KeyCaps::label({}), QString());
  EXPECT_EQ(KeyCaps::label({del, del}), QStringLiteral("Backspace, Backspace"));

  const KeyCaps empty({}, false);
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  EXPECT_EQ(empty.accessibleName(), QString());
  // "Space" outgrows the minimum width of 24 and the arrow doesn't, so caps in one row may differ
  // in width.
  const KeyCaps wide({space, left}, false);
  EXPECT_GT(wide.capFrames()[0].width(), 24);
  EXPECT_EQ(wide.capFrames()[1].width(), 24);
  EXPECT_EQ(wide.accessibleName(), QStringLiteral("Space, ←"));
}

TEST(KeyCaps, PaintsRaisedCapsWithADarkerLip) {
  const testing::ScopedTextScale scale(1.0);
  KeyCaps caps({left}, false);
  // Nothing lays the widget out here, so it takes its hint as its size; the cap is then 24 by 21
  // and fills the picture. The lip covers y from 19.5 to 21: half of the row at height - 2 and all
  // of the last one.
  caps.resize(caps.sizeHint());
  const QImage picture = caps.grab().toImage();
  // Inside the cap, away from the text: the raised fill; just above the bottom border: the
  // lip darkening it; the border row itself: the separator darkened too.
  EXPECT_EQ(QColor(picture.pixel(3, 10)), Theme::raised);
  EXPECT_LT(QColor(picture.pixel(12, caps.height() - 2)).red(), Theme::raised.red());
  EXPECT_LT(QColor(picture.pixel(12, caps.height() - 1)).red(), Theme::separator.red());
}

}  // namespace key_caps_test
}  // namespace quorvale::app
