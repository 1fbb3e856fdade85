#include "app/shell/shortcut_sheet.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <set>

#include "app/kit/kit_test_support.hpp"
#include "app/onboarding/key_caps.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {
namespace shortcut_sheet_test {

TEST(ShortcutSheet, GroupsAreDealtIntoTwoColumns) {
  using Columns = std::pair<std::vector<std::size_t>, std::vector<std::size_t>>;
  EXPECT_EQ(ShortcutSheet::columns(4), (Columns{{0, 2}, {1, 3}}));
  EXPECT_EQ(ShortcutSheet::columns(3), (Columns{{0, 2}, {1}}));
  EXPECT_EQ(ShortcutSheet::columns(0), Columns{});
}

TEST(ShortcutSheet, ListsEveryCommandOnceWithItsKeys) {
  testing::installTheme();
  const testing::ScopedTextScale scale(1.0);
  ShortcutSheet sheet;
  const auto caps = sheet.findChildren<KeyCaps*>();
  ASSERT_EQ(caps.size(), 26);
  std::size_t chords = 0;
  for (const KeyCaps* row : caps) chords += row->chords().size();
  EXPECT_EQ(chords, 45u);
  std::set<std::string> titles;
  for (const QLabel* label : sheet.findChildren<QLabel*>())
    titles.insert(label->text().toStdString());
  for (const char* group : {"PLAYBACK", "EDITING", "TIMELINE AND INSPECTOR", "FILE"}) {
    EXPECT_TRUE(titles.contains(group)) << group;
  }
  EXPECT_TRUE(titles.contains("Every one of these is also in the menu bar."));
}

TEST(ShortcutSheet, FollowsTheTextSize) {
  testing::installTheme();
  for (const auto& [scale, width] : {std::pair{1.0, 760}, {1.1, 836}, {1.25, 950}}) {
    const testing::ScopedTextScale scoped(scale);
    ShortcutSheet sheet;
    EXPECT_EQ(sheet.width(), width) << scale;
  }
  const testing::ScopedTextScale small(1.0);
  ShortcutSheet sheet;
  testing::ScopedTextScale large(1.25);
  EXPECT_EQ(sheet.width(), 950);  // laid out again while open
  // Built again, not piled up: the old rows are gone.
  EXPECT_EQ(sheet.findChildren<KeyCaps*>().size(), 26);
}

// A row's title has all the width its caps leave it, so it takes a second line only when its
// one line is wider than that: the caps stand at the row's right edge, the title at its left,
// with the 8-point spacer and one 12-point gap between them.
TEST(ShortcutSheet, ATitleWrapsOnlyWhereItsLineIsWiderThanTheRoomBesideItsCaps) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    const testing::ScopedTextScale scoped(scale);
    ShortcutSheet sheet;
    sheet.show();
    QApplication::processEvents();
    int rows = 0;
    for (const KeyCaps* caps : sheet.findChildren<KeyCaps*>()) {
      const QWidget* row = caps->parentWidget();
      const auto* title = row->findChild<QLabel*>();
      ASSERT_NE(title, nullptr);
      SCOPED_TRACE(title->text().toStdString());
      ++rows;
      EXPECT_EQ(caps->geometry().right(), row->contentsRect().right());
      EXPECT_EQ(title->x(), row->contentsRect().left());
      const int room = caps->x() - 8 - 12 - title->x();
      EXPECT_EQ(title->width(), room);
      const QFontMetricsF metrics(title->font());
      const double oneLine = metrics.horizontalAdvance(title->text());
      const QRectF wrapped =
          metrics.boundingRect(QRectF(0, 0, title->width(), 1000), Qt::TextWordWrap, title->text());
      const int lines = static_cast<int>(std::lround(wrapped.height() / metrics.lineSpacing()));
      EXPECT_EQ(lines, oneLine <= room ? 1 : 2) << oneLine << " in " << room;
      // Its lines have their height: the sheet is as tall as its content, not squeezed.
      EXPECT_GE(title->height(), std::floor(wrapped.height())) << lines << " lines";
    }
    EXPECT_EQ(rows, 26);
  }
}

TEST(ShortcutSheet, DoneReturnAndEscapeClose) {
  testing::installTheme();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    ShortcutSheet sheet;
    sheet.show();
    QSignalSpy finished(&sheet, &QDialog::finished);
    QTest::keyClick(&sheet, key);
    EXPECT_EQ(finished.count(), 1) << key;
    EXPECT_FALSE(sheet.isVisible());
  }
}

}  // namespace shortcut_sheet_test
}  // namespace quorvale::app
