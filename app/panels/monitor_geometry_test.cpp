/*
 * Checks the monitor's rectangles against worked numbers for ordinary, tiny and extreme sizes. The
 * functions are pure, so each case is just input and expected output, compared exactly where the
 * results are meant to land on whole or half points.
 */
#include "app/panels/monitor_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale::app {
namespace monitor_geometry_test {

using MonitorGeometry::guideFrames;
using MonitorGeometry::imageFrame;

TEST(MonitorGeometry, ImageFrameAtFitAndActualSize) {
  struct Case {
    QSizeF view;
    MonitorZoom zoom;
    double scale;
    QRectF frame;
  };
  const PixelSize hd{1920, 1080};
  // In the first row the width sets the scale, giving 972 by 546.75. The height rounds to 547,
  // centring puts the top at 26.5, and rounding the edges outward gives 26 and 548. The fourth
  // row's negative origin is a picture larger than its view: (800 - 1920) / 2 is -560.
  const Case cases[] = {
      {{1000, 600}, MonitorZoom::fit, 2, {14, 26, 972, 548}},
      {{1000, 600}, MonitorZoom::fit, 1, {14, 26, 972, 548}},  // fit ignores the scale
      {{1000, 600}, MonitorZoom::actual, 2, {20, 30, 960, 540}},
      {{800, 600}, MonitorZoom::actual, 1, {-560, -240, 1920, 1080}},
      {{28, 600}, MonitorZoom::fit, 2, {}},
      {{600, 28}, MonitorZoom::fit, 2, {}},
      {{0, 0}, MonitorZoom::fit, 2, {}},
  };
  for (const Case& c : cases) {
    // Names the view in a failure message, since the cases share one assertion.
    SCOPED_TRACE(::testing::Message() << c.view.width() << "x" << c.view.height());
    EXPECT_EQ(imageFrame(c.view, hd, c.zoom, c.scale), c.frame);
  }
  // A small canvas is enlarged to fill the view.
  EXPECT_EQ(imageFrame({1000, 600}, {160, 90}, MonitorZoom::fit, 2), QRectF(14, 26, 972, 548));
}

TEST(MonitorGeometry, PixelSizeRoundsAtTheScaleAndIsNothingForAnEmptyPicture) {
  EXPECT_EQ(MonitorGeometry::pixelSize({14, 26, 972, 548}, 2), (PixelSize{1944, 1096}));
  // Doubling gives 960.5 by 541.5, and halves round away from zero.
  EXPECT_EQ(MonitorGeometry::pixelSize({0, 0, 480.25, 270.75}, 2), (PixelSize{961, 542}));
  EXPECT_EQ(MonitorGeometry::pixelSize({}, 2), std::nullopt);
}

TEST(MonitorGeometry, GuideFramesAreIntegralAndInsetByHalfAPoint) {
  using K = SafeAreaGuide::Kind;
  // The bounds are the picture size from the fit case above, so these are the guides over that
  // picture.
  const auto wide = guideFrames({972, 548}, {1920, 1080});
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], (MonitorGeometry::GuideFrame{K::action, {34.5, 19.5, 903, 509}}));
  EXPECT_EQ(wide[1], (MonitorGeometry::GuideFrame{K::title, {48.5, 27.5, 875, 493}}));

  // The tall canvas adds a third guide, which the wide one doesn't have.
  const auto tall = guideFrames({472, 840}, {1080, 1920});
  ASSERT_EQ(tall.size(), 3u);
  EXPECT_EQ(tall[2], (MonitorGeometry::GuideFrame{K::interface, {28.5, 100.5, 377, 571}}));

  // Extreme canvases over their pictures still give whole-pixel strokes, never NaN.
  for (const auto& [canvas, view] : {std::pair{PixelSize{16, 8192}, QSizeF{4, 2048}},
                                     {PixelSize{8192, 16}, QSizeF{2048, 4}},
                                     {PixelSize{16, 8192}, QSizeF{0, 0}}}) {
    // Exact positions don't matter here. Even a picture of no size must give finite edges, each
    // half a point off a whole number.
    for (const auto& [kind, r] : guideFrames(view, canvas)) {
      for (double edge : {r.left(), r.top(), r.right(), r.bottom()}) {
        ASSERT_TRUE(std::isfinite(edge));
        EXPECT_DOUBLE_EQ(edge - 0.5, std::floor(edge - 0.5)) << edge;
      }
    }
  }
}

}  // namespace monitor_geometry_test
}  // namespace quorvale::app
