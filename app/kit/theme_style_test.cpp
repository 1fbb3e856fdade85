#include "app/kit/theme_style.hpp"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "app/kit/kit_test_support.hpp"

namespace quorvale::app {
namespace {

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

}  // namespace
}  // namespace quorvale::app
