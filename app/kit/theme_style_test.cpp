#include "app/kit/theme_style.hpp"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {
namespace theme_style_test {

using testing::describe;
using testing::near;

// Every scroll area of the application draws the theme's bar: thin, without arrow buttons,
// a separator-coloured handle on the panel colour, the whole length given to the track.
TEST(ThemeStyle, ScrollBarsAreThinWithoutArrowButtons) {
  testing::installTheme();
  QScrollArea area;
  auto* tall = new QWidget;
  tall->setFixedSize(100, 2000);
  area.setWidget(tall);
  area.resize(200, 400);
  ASSERT_TRUE(testing::showActive(area));
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->width(), ThemeStyle::scrollBarBreadth);

  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Vertical;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.pageStep = bar->pageStep();
  for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                   QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast}) {
    EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty())
        << arrow;
  }
  const QRect handle =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  EXPECT_EQ(handle.top(), 0);  // no button above it

  const QImage image = testing::grab(*bar);
  const QPoint onHandle(bar->width() / 2, handle.center().y());
  const QPoint inTrack(bar->width() / 2, bar->height() - 4);
  EXPECT_TRUE(near(image.pixel(onHandle), Theme::separator)) << describe(image.pixel(onHandle));
  EXPECT_TRUE(near(image.pixel(inTrack), Theme::panel)) << describe(image.pixel(inTrack));
  EXPECT_TRUE(near(image.pixel(0, handle.center().y()), Theme::panel));

  // Dragged to the end, the handle ends at the track's end.
  bar->setValue(bar->maximum());
  option.sliderPosition = bar->sliderPosition();
  EXPECT_EQ(bar->style()
                ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
                .bottom(),
            bar->height() - 1);
}

// The rightmost and leftmost columns of `row` that differ from the menu's background.
std::pair<int, int> inkSpan(const QImage& image, const QRect& row) {
  const QRgb background = image.pixel(row.left() + 1, row.center().y());
  int left = image.width(), right = -1;
  for (int y = row.top(); y <= row.bottom(); ++y)
    for (int x = row.left(); x <= row.right(); ++x)
      if (!near(image.pixel(x, y), QColor(background), 12)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

// A shortcut ends about as far from the menu's right edge as the item texts start from its
// left edge, and stays clear of the longest text beside it.
TEST(ThemeStyle, MenuShortcutsKeepTheirMarginFromTheRightEdge) {
  testing::installTheme();
  QMenu menu;
  QAction* longest = menu.addAction(QStringLiteral("Apply Default Transition to All Cuts"));
  longest->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+D")));
  QAction* rotate = menu.addAction(QStringLiteral("Rotate 90° Right"));
  rotate->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+]")));
  menu.addAction(QStringLiteral("Step Back\tLeft"));
  menu.addMenu(QStringLiteral("Fit"))->addAction(QStringLiteral("Fill"));
  menu.adjustSize();
  const QImage picture = menu.grab().toImage();
  const int labelInset = inkSpan(picture, menu.actionGeometry(rotate)).first;
  for (QAction* action : menu.actions()) {
    if (action->menu()) continue;
    const int right = inkSpan(picture, menu.actionGeometry(action)).second;
    EXPECT_GE(menu.width() - 1 - right, labelInset - 6) << action->text().toStdString();
  }

  // Between the longest text and its shortcut, the widest run of empty columns in the row.
  const QRect row = menu.actionGeometry(longest);
  const QRgb background = picture.pixel(row.left() + 1, row.center().y());
  const auto [left, right] = inkSpan(picture, row);
  int gap = 0, run = 0;
  for (int x = left; x <= right; ++x) {
    bool ink = false;
    for (int y = row.top(); y <= row.bottom() && !ink; ++y)
      ink = !near(picture.pixel(x, y), QColor(background), 12);
    run = ink ? 0 : run + 1;
    gap = std::max(gap, run);
  }
  EXPECT_GE(gap, 8);
}

// A menu marks its current choice with the same tick whether its choices form a group (the
// bin's order) or not (the monitor's zoom).
TEST(ThemeStyle, AChosenItemOfAGroupHasTheTickOfAnyOther) {
  testing::installTheme();
  const auto shown = [](bool grouped) {
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("Name"));
    item->setCheckable(true);
    if (grouped) (new QActionGroup(&menu))->addAction(item);
    item->setChecked(true);
    menu.adjustSize();
    return menu.grab().toImage();
  };
  EXPECT_EQ(shown(true), shown(false));
}

// Qt's check boxes (Preferences) are the kit's, as the welcome page draws its own: ticked, a box
// filled with the accent; not ticked, a dark box.
TEST(ThemeStyle, ACheckBoxIsTheKitsBox) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    const testing::ScopedTextScale scoped(scale);
    for (const bool on : {true, false}) {
      QCheckBox box(QStringLiteral("Snap"));
      box.setChecked(on);
      box.adjustSize();
      QStyleOptionButton option;
      option.initFrom(&box);
      const QRect indicator =
          box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
      EXPECT_EQ(indicator.height(), currentSizes().length(16));
      const QImage image = testing::grab(box);
      // Near a corner of the box, inside its edge, away from the tick.
      const QRgb inside = image.pixel(indicator.left() + 3, indicator.top() + 3);
      EXPECT_TRUE(near(inside, on ? Theme::accent : Theme::background, 6)) << describe(inside);
    }
  }
}

// Qt's own buttons show one ring, the theme's, on the focused button only: neither the
// panel's own focus outline nor the default button's outline is drawn beside it.
TEST(ThemeStyle, AFocusedButtonHasTheThemesOneRing) {
  testing::installTheme();
  QDialog dialog;
  auto* layout = new QHBoxLayout(&dialog);
  auto* field = new QLineEdit;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  auto* fit = new QPushButton(QStringLiteral("Fit"));
  fit->setDefault(true);
  for (QWidget* w : std::initializer_list<QWidget*>{field, cancel, fit}) layout->addWidget(w);
  ASSERT_TRUE(testing::showActive(dialog));
  field->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_TRUE(cancel->hasFocus());
  const QImage focused = testing::grab(*cancel);
  const QImage idle = testing::grab(*fit);
  const QPoint edge(1, cancel->height() / 2);
  EXPECT_TRUE(near(focused.pixel(edge), Theme::accent, 60)) << describe(focused.pixel(edge));
  const QPoint idleEdge(1, fit->height() / 2);
  EXPECT_FALSE(near(idle.pixel(idleEdge), Theme::accent, 60)) << describe(idle.pixel(idleEdge));
  // One ring: just inside it the panel keeps its plain outline, not a second accent line.
  const QPoint inside(3, cancel->height() / 2);
  EXPECT_FALSE(near(focused.pixel(inside), Theme::accent, 60)) << describe(focused.pixel(inside));
}

}  // namespace theme_style_test
}  // namespace quorvale::app
