/*
 * Checks window fitting in two stages: the size and position arithmetic against tables of fixed
 * rectangles, then a real window shown on the primary screen. Only the last test depends on the
 * screen it runs on, so it takes its sizes from that screen's available area.
 */
#include "app/kit/screen_fit.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "app/kit/kit_test_support.hpp"

namespace quorvale::app {
namespace {

// Width and height are limited separately, each after the frame is taken off: 1280 - 1 - 1 leaves
// 1278 and 800 - 24 - 1 leaves 775, while a wanted height of 700 stays.
TEST(ScreenFit, AWindowLargerThanTheAreaShrinksToItWithItsFrame) {
  const struct {
    QSize wanted, area;
    QMargins frame;
    QSize fitted;
  } cases[] = {
      {{1440, 900}, {1280, 800}, {}, {1280, 800}},
      {{1440, 900}, {1280, 800}, {1, 24, 1, 1}, {1278, 775}},
      {{1440, 900}, {1920, 1080}, {1, 24, 1, 1}, {1440, 900}},
      {{1440, 700}, {1280, 800}, {1, 24, 1, 1}, {1278, 700}},
      {{1000, 900}, {1280, 800}, {1, 24, 1, 1}, {1000, 775}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fittedSize(c.wanted, c.area, c.frame), c.fitted)
        << c.wanted.width() << "x" << c.wanted.height() << " top " << c.frame.top();
}

// The area ends at x 1280 and y 800, so an 800x600 frame at (700, 300) goes back to (480, 200).
// For the 1400x900 frame those limits turn negative and the area's top left wins.
TEST(ScreenFit, AFrameOutsideTheAreaMovesInJustEnough) {
  const QRect area(0, 30, 1280, 770);  // below a top panel
  const struct {
    QRect frame;
    QPoint place;
  } cases[] = {
      {{100, 100, 800, 600}, {100, 100}}, {{0, 0, 800, 600}, {0, 30}},
      {{700, 300, 800, 600}, {480, 200}}, {{-50, 40, 800, 600}, {0, 40}},
      {{200, 200, 1400, 900}, {0, 30}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fittedPosition(c.frame, area), c.place) << c.frame.x() << "," << c.frame.y();
}

// A real window asking for more than its screen has opens within the screen's available area,
// its frame included, and keeps its size where it fits.
TEST(ScreenFit, AWindowOpensWithinItsScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    QSize wanted;
    bool fits;
  } cases[] = {{area.size() + QSize(640, 300), false}, {area.size() / 2, true}};
  for (const auto& c : cases) {
    QWidget window;
    window.resize(c.wanted);
    keepWithinScreen(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window manager's frame may become known only after the window is exposed; this lets
    // pending events trigger the second fit before anything is measured.
    QCoreApplication::processEvents();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height();
    if (c.fits) {
      EXPECT_EQ(window.size(), c.wanted);
    }
  }
}

}  // namespace
}  // namespace quorvale::app
