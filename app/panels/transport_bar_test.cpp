/*
 * Checks the bar from its arithmetic up to its behaviour. The layout tests call place() with plain
 * sizes and then drive a real layout with fixed-size widgets. The bar tests build a workspace and
 * a bar through BarFixture, act by clicks, resizes or workspace calls, and read the result from
 * the buttons, the playhead or the accessible interfaces.
 */
#include "app/panels/transport_bar.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <functional>

#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/panels/monitor_controls.hpp"
#include "app/panels/transport_bar_layout.hpp"
#include "app/panels/transport_buttons.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace transport_bar_test {

using testing::ScopedTextScale;
using testing::WorkspaceFixture;

TEST(TransportBarLayout, CentresTheMiddleGroupWhileItFitsElseBalancesIt) {
  struct Case {
    double width;
    double w2;
    double x1;
  };
  // The first case is centred: 290 - 75 = 215. In the second, centring would end at 365, past 580
  // - 220 - 8 = 352, so half of the spare 74 follows 120 + 8, giving 165. In the third the groups
  // need 106 more than there is; the spare room counts as 0 and the middle starts at 128.
  for (const Case& c : {Case{580, 200, 215}, Case{580, 220, 165}, Case{400, 220, 128}}) {
    const QSizeF sizes[] = {{120, 20}, {150, 26}, {c.w2, 22}};
    const auto frames = TransportBarLayout::place(QRectF(0, 0, c.width, 40), sizes, 8);
    ASSERT_EQ(frames.size(), 3u);
    // Each group is centred on y = 20 by its own height, hence tops of 10, 7 and 9 for heights of
    // 20, 26 and 22.
    EXPECT_EQ(frames[0], QRectF(0, 10, 120, 20));
    EXPECT_EQ(frames[1], QRectF(c.x1, 7, 150, 26)) << c.width << " " << c.w2;
    EXPECT_EQ(frames[2], QRectF(c.width - c.w2, 9, c.w2, 22));
  }
  const QSizeF four[] = {{10, 10}, {10, 10}, {10, 10}, {10, 10}};
  // The span takes the first two of the four sizes, so one count below three and one above it are
  // covered.
  EXPECT_TRUE(TransportBarLayout::place(QRectF(0, 0, 400, 40), std::span(four, 2), 8).empty());
  EXPECT_TRUE(TransportBarLayout::place(QRectF(0, 0, 400, 40), four, 8).empty());
}

TEST(TransportBarLayout, PlacesNothingUnlessItHoldsThreeItemsAndMeasuresTheirHints) {
  QWidget host;
  auto* layout = new TransportBarLayout(8, &host);
  std::vector<QWidget*> items;
  for (int i = 0; i < 4; ++i) {
    auto* item = new QWidget(&host);
    item->setFixedSize(30 + 10 * i, 20);
    // The fixed size wins over the 5 by 5 asked for here, so only the position marks a widget as
    // untouched.
    item->setGeometry(1, 1, 5, 5);
    items.push_back(item);
  }
  layout->addWidget(items[0]);
  layout->addWidget(items[1]);
  layout->setGeometry(QRect(0, 0, 300, 40));
  EXPECT_EQ(items[1]->pos(), QPoint(1, 1));  // two: untouched
  EXPECT_EQ(layout->sizeHint(), QSize(30 + 40 + 8, 20));
  layout->addWidget(items[2]);
  EXPECT_EQ(layout->sizeHint(), QSize(30 + 40 + 50 + 16, 20));
  layout->setGeometry(QRect(0, 0, 300, 40));
  // Centred in 300: 150 - 20 = 130. The last item ends at the right edge: 300 - 50 = 250.
  EXPECT_EQ(items[1]->geometry(), QRect(130, 10, 40, 20));
  EXPECT_EQ(items[2]->geometry(), QRect(250, 10, 50, 20));
  layout->addWidget(items[3]);
  // The pass with three items moved this widget, so it is put back before the check with four.
  items[1]->setGeometry(1, 1, 5, 5);
  layout->setGeometry(QRect(0, 0, 300, 40));
  EXPECT_EQ(items[1]->pos(), QPoint(1, 1));  // four: untouched
}

struct BarFixture {
  explicit BarFixture(Project project = testing::timeline(10, 30))
      : f(std::move(project)), bar(f.workspace.get(), std::make_shared<MonitorActions>()) {
    // The height is the bar's fixed height at text scale 1.
    bar.resize(900, 40);
  }
  // Declared before the bar, so the workspace exists when the bar is built and outlives it.
  WorkspaceFixture f;
  TransportBar bar;
};

TEST(TransportBar, ShowsPositionAndTotalAsTimecodeOrFrameNumbers) {
  BarFixture b;  // 300 frames at 30 fps
  // The last of 300 frames: 9 seconds are 270 frames, and 29 more make 299. The total is a count
  // and so reads one frame further, 00:00:10:00.
  b.f.workspace->seek(299);
  TimecodeButton* timecode = b.bar.timecode(0);
  EXPECT_EQ(timecode->positionText() + " " + timecode->totalText(), "00:00:09:29 / 00:00:10:00");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(timecode)->text(QAccessible::Value),
            "00:00:09:29");
  EXPECT_EQ(timecode->toolTip(), "Showing timecode — click for frame numbers");

  QTest::mouseClick(timecode, Qt::LeftButton);
  EXPECT_TRUE(b.f.preferences.showFrameNumbers());
  EXPECT_EQ(timecode->positionText() + " " + timecode->totalText(), "299 / 300");
  // Row 1 is compact: it follows the same switch to frame numbers but has no total.
  EXPECT_EQ(b.bar.timecode(1)->positionText(), "299");
  EXPECT_EQ(b.bar.timecode(1)->totalText(), "");
  EXPECT_EQ(timecode->toolTip(), "Showing frame numbers — click for timecode");
}

// The bar holds a row for each width but shows one: a reader meets the playhead position
// once, as a button whose value is the position, and hears each move of it there.
TEST(TransportBar, ThePlayheadPositionIsOneObjectWhoseValueIsHeardAsItMoves) {
  BarFixture b;
  b.bar.resize(1200, b.bar.height());
  ASSERT_TRUE(testing::showActive(b.bar));
  std::vector<QAccessibleInterface*> positions;
  // A std::function because the lambda has to call itself for the children.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
    if (face->text(QAccessible::Name) == QStringLiteral("Playhead position"))
      positions.push_back(face);
    for (int i = 0; i < face->childCount(); ++i)
      if (QAccessibleInterface* child = face->child(i)) walk(child);
  };
  walk(QAccessible::queryAccessibleInterface(&b.bar));
  // The four rows hold a timecode button each; finding one proves that the hidden rows stay out of
  // the tree.
  ASSERT_EQ(positions.size(), 1u);
  TimecodeButton* shown = b.bar.timecode(b.bar.chosenRow());
  EXPECT_EQ(positions[0]->object(), shown);
  QAccessibleValueInterface* value = positions[0]->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->maximumValue().toLongLong(), 300);

  testing::AccessibleEventLog log;
  // Three moves in quick succession, so that the second falls within the pause and is never heard
  // by itself.
  b.f.workspace->step(1);
  b.f.workspace->step(1);
  b.f.workspace->step(1);
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return log.of(QAccessible::ValueChanged).size() >= 2; }));
  std::vector<QString> heard;
  for (const auto& e : log.of(QAccessible::ValueChanged)) {
    EXPECT_EQ(e.object, shown);
    EXPECT_TRUE(e.hasValueInterface);
    heard.push_back(e.value);
  }
  // The first move at once, the latest once the pause is over.
  EXPECT_EQ(heard, (std::vector<QString>{"00:00:00:01", "00:00:00:03"}));
  // The value interface gives the bare frame number, while the events above were read as timecode.
  EXPECT_EQ(value->currentValue().toLongLong(), 3);
  EXPECT_TRUE(log.of(QAccessible::DescriptionChanged).empty());
  EXPECT_TRUE(log.unforwardedValueChanges().empty());
}

TEST(TransportBar, NarrowingGivesUpTheTotalThenExportFrameThenFoldsIntoMore) {
  BarFixture b;
  // isVisible() is true for a row only once the bar itself is shown.
  b.bar.show();
  std::vector<int> chosen;
  for (int width = 1200; width >= 150; width -= 10) {
    b.bar.resize(width, b.bar.height());
    // Notes a row only when it differs from the one before, so the expected 0, 1, 2, 3 also proves
    // that narrowing skips no row and returns to none.
    if (chosen.empty() || chosen.back() != b.bar.chosenRow()) chosen.push_back(b.bar.chosenRow());
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(b.bar.row(row)->isVisible(), row == b.bar.chosenRow());
  }
  EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 3}));

  EXPECT_NE(b.bar.monitorControls(0)->exportButton(), nullptr);
  EXPECT_EQ(b.bar.monitorControls(2)->exportButton(), nullptr);
  EXPECT_NE(b.bar.monitorControls(2)->zoomMenu(), nullptr);
  EXPECT_EQ(b.bar.monitorControls(3)->zoomMenu(), nullptr);
  EXPECT_NE(b.bar.monitorControls(3)->moreMenu(), nullptr);
}

TEST(TransportBar, ButtonsStepPlayAndStopAndAreOffOnAnEmptyTimeline) {
  BarFixture b;
  PlaybackEngine& engine = b.f.workspace->playback();
  const auto& icons = b.bar.iconButtons(0);
  QTest::mouseClick(icons[3], Qt::LeftButton);  // go to end
  EXPECT_EQ(b.f.workspace->editor().playheadFrame(), 299);
  QTest::mouseClick(icons[2], Qt::LeftButton);  // a step past the end stays
  EXPECT_EQ(b.f.workspace->editor().playheadFrame(), 299);
  QTest::mouseClick(icons[1], Qt::LeftButton);
  EXPECT_EQ(b.f.workspace->editor().playheadFrame(), 298);
  QTest::mouseClick(icons[0], Qt::LeftButton);
  EXPECT_EQ(b.f.workspace->editor().playheadFrame(), 0);

  PlayButton* play = b.bar.playButton(0);
  // Reverse play has a rate other than zero, so the button must show Pause here too.
  b.f.workspace->shuttleReverse();
  EXPECT_TRUE(play->isPlaying());
  EXPECT_EQ(play->toolTip(), "Pause (Space)");
  EXPECT_EQ(play->accessibleName(), "Pause");
  QTest::mouseClick(play, Qt::LeftButton);  // reverse play stops
  EXPECT_EQ(engine.rate(), 0);
  EXPECT_EQ(play->toolTip(), "Play (Space)");
  QTest::mouseClick(play, Qt::LeftButton);  // then plays forward at normal speed
  EXPECT_EQ(engine.rate(), 1);
  engine.stop();

  // A project with nothing on its timeline: the buttons must be off in the hidden rows as well,
  // since one of those may come on show later.
  BarFixture empty{Project{}};
  for (int row = 0; row < 4; ++row) {
    EXPECT_FALSE(empty.bar.playButton(row)->isEnabled());
    for (IconButton* button : empty.bar.iconButtons(row)) EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_EQ(empty.bar.timecode(0)->totalText(), "/ 00:00:00:00");
}

TEST(TransportBar, FollowsTheTextSize) {
  BarFixture b;
  struct Case {
    double scale;
    int bar;
    QSize play;
  };
  // The sizes are rounded to whole pixels: at 1.1 the play button's 34 by 26 gives 37.4 by 28.6,
  // so 37 by 29; at 1.25 its 42.5 by 32.5 goes up to 43 by 33.
  for (const Case& c :
       {Case{1.0, 40, {34, 26}}, Case{1.1, 44, {37, 29}}, Case{1.25, 50, {43, 33}}}) {
    // Lives for one pass of the loop; the bar built before it has to follow the change.
    ScopedTextScale scale(c.scale);
    EXPECT_EQ(b.bar.height(), c.bar);
    EXPECT_EQ(b.bar.playButton(0)->sizeHint(), c.play);
  }
}

}  // namespace transport_bar_test
}  // namespace quorvale::app
