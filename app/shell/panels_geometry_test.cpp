/*
 * Checks the pane arithmetic on plain numbers, with no widgets. One test runs a table of layouts
 * through make and compares the resulting sizes; the other makes one geometry and drags its panes
 * within and past their bounds.
 */
#include "app/shell/panels_geometry.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale::app {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PanelsGeometry, StoredSizesScaledAndClampedToTheSpace) {
  // In the expected sizes 16 is two paddings and two handles across, and 8 + 4 is two paddings and
  // one handle down. In the case with infinities the bin falls to 220, so the inspector's bound is
  // 704 - 220, or 484.
  const struct {
    double width, height, scale;
    StoredPaneSizes stored;
    double bin, monitor, inspector, timeline;
  } cases[] = {
      {1100, 900, 1.0, {}, 300, 464, 320, 270},
      {1100, 900, 1.0, {1000, 320, 270}, 444, 380, 260, 270},
      {1600, 1000, 1.1, {}, 330, 1600 - 16 - 330 - 352, 352, 297},
      {1600, 1000, 1.25, {}, 375, 1600 - 16 - 375 - 400, 400, 337.5},
      // Too small for every minimum: the minimums win and the row is wider than the space.
      {600, 300, 1.0, {}, 220, 600 - 16 - 220 - 260, 260, 170},
      // A damaged file: not a number reads as the minimum, endless sizes as the bound.
      {1100, 900, 1.0, {nan, inf, -inf}, 220, 380, 484, 170},
      {1100, 900, 1.0, {1e308, 1e308, 1e308}, 444, 380, 260, 900 - 8 - 4 - 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.scale);
    const PanelsGeometry g = PanelsGeometry::make(c.width, c.height, c.stored, c.scale);
    EXPECT_DOUBLE_EQ(g.binWidth, c.bin);
    EXPECT_DOUBLE_EQ(g.monitorWidth, c.monitor);
    EXPECT_DOUBLE_EQ(g.inspectorWidth, c.inspector);
    EXPECT_DOUBLE_EQ(g.timelineHeight, c.timeline);
    EXPECT_DOUBLE_EQ(g.rowHeight, c.height - 8 - 4 - c.timeline);
  }
}

TEST(PanelsGeometry, DragsClampToTheirPanesBounds) {
  // The empty braces give the default stored sizes 300, 320 and 270, which fit unclamped, so the
  // origins below match the panes.
  const PanelsGeometry g = PanelsGeometry::make(1100, 900, {}, 1.0);
  EXPECT_DOUBLE_EQ(g.draggedBin(300, 50), 350);
  EXPECT_DOUBLE_EQ(g.draggedBin(300, 500), 384);  // 1100 − 16 − 380 − 320
  EXPECT_DOUBLE_EQ(g.draggedBin(300, -500), 220);
  EXPECT_DOUBLE_EQ(g.draggedInspector(320, 40), 280);  // rightwards narrows it
  // The bound is the 704 shared by both sides less the bin's 300.
  EXPECT_DOUBLE_EQ(g.draggedInspector(320, -500), 404);
  EXPECT_DOUBLE_EQ(g.draggedTimeline(270, -100), 370);  // upwards raises it
  EXPECT_DOUBLE_EQ(g.draggedTimeline(270, 500), 170);
  EXPECT_DOUBLE_EQ(g.draggedTimeline(270, -5000), 900 - 8 - 4 - 260);
  // Not a number plus 10 is still not a number, so the minimum comes back.
  EXPECT_DOUBLE_EQ(g.draggedBin(nan, 10), 220);
}

}  // namespace
}  // namespace quorvale::app
