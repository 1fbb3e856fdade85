/*
 * Checks the zoom, scroll and coordinate arithmetic of TimelineLayout with tables of small,
 * hand-computable cases. Most tests build a layout from zoom, scroll and leading inset, in that
 * order, and call one method on it, so they share no state and can run in any order. Non-finite
 * values, empty timelines and the largest 64-bit frame count appear beside ordinary input, because
 * the layout promises a defined answer for them.
 */
#include "core/editor/timeline_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/numeric.hpp"

namespace quorvale {
namespace timeline_layout_test {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Covers both ways a value enters a field, construction and later assignment, since each has to
// clamp. Infinity is treated differently by the two fields: as a zoom it becomes the upper end,
// 120, but as a scroll it becomes 0.
TEST(TimelineLayout, ZoomAndScrollStayInRangeHoweverTheyAreSet) {
  struct Case {
    double pixelsPerFrame, scrollX;
    double expectedZoom, expectedScroll;
  };
  const Case cases[] = {
      {500, 0, 120, 0}, {0, 0, 0.005, 0}, {-3, 0, 0.005, 0}, {nan, 0, 0.005, 0},   {inf, 0, 120, 0},
      {6, -30, 6, 0},   {6, inf, 6, 0},   {6, nan, 6, 0},    {0.5, 250, 0.5, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixelsPerFrame << ", " << c.scrollX);
    const TimelineLayout made{c.pixelsPerFrame, c.scrollX, -5};
    EXPECT_EQ(made.pixelsPerFrame, c.expectedZoom);
    EXPECT_EQ(made.scrollX, c.expectedScroll);
    EXPECT_EQ(made.leadingInset, -5);  // kept as given
    TimelineLayout assigned;
    assigned.pixelsPerFrame = c.pixelsPerFrame;
    assigned.scrollX = c.scrollX;
    EXPECT_EQ(assigned.pixelsPerFrame, c.expectedZoom);
    EXPECT_EQ(assigned.scrollX, c.expectedScroll);
  }
  // Pins the default zoom, scroll and inset.
  EXPECT_EQ(TimelineLayout{}, (TimelineLayout{6, 0, 10}));
}

TEST(TimelineLayout, ConvertsBetweenViewXAndFrames) {
  // Frame 18 lies at 18 * 10 + 10 - 100 = 90, and the conversion back gives (90 + 100 - 10) / 10 =
  // 18.
  const TimelineLayout layout{10, 100, 10};
  EXPECT_DOUBLE_EQ(layout.positionAtX(90), 18.0);
  EXPECT_DOUBLE_EQ(layout.xOfFrame(18), 90);
  EXPECT_DOUBLE_EQ(layout.xOfPosition(18.5), 95);
  EXPECT_DOUBLE_EQ(layout.contentX(18, 5), 195);  // no scroll
  // The left edge is (0 + 100 - 10) / 10 = 9, and 300 points at 10 per frame add 30.
  EXPECT_EQ(layout.visiblePositionRange(300), (PositionRange{9, 39}));
  EXPECT_EQ(layout.visiblePositionRange(-300), (PositionRange{9, 9}));  // a negative width is empty

  struct Case {
    double x;
    std::int64_t total, frame;
  };
  // An x of 95 is position 18.5 and floors to 18. A huge but finite x ends at the last frame,
  // while an infinite one answers 0.
  const Case cases[] = {
      {95, 100, 18},    {-200, 100, 0}, {5000, 100, 99},
      {1e300, 100, 99}, {95, 0, 0},     {95, -4, 0},
      {inf, 100, 0},    {nan, 100, 0},  {1e300, int64Max, int64Max - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " of " << c.total);
    EXPECT_EQ(layout.frameAtX(c.x, c.total), c.frame);
  }
}

TEST(TimelineLayout, FitsTheTimelineBetweenTheInsets) {
  struct Case {
    std::int64_t frames;
    double width, expectedZoom;
  };
  // The insets 10 and 24 leave 66 of 100 points: no frames count as one and give 66, and 33 frames
  // give 2. Widths too small for the insets leave the minimum room of 1 point, and very long
  // timelines stop at the lowest zoom.
  const Case cases[] = {
      {0, 100, 66}, {33, 100, 2}, {100'000, 100, 0.005},  {1, 10, 1},
      {1, -50, 1},  {1, nan, 1},  {int64Max, 1e6, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " in " << c.width);
    const TimelineLayout fit = TimelineLayout::fitting(c.frames, c.width, 10, 24);
    EXPECT_DOUBLE_EQ(fit.pixelsPerFrame, c.expectedZoom);
    EXPECT_EQ(fit.scrollX, 0);
    EXPECT_EQ(fit.leadingInset, 10);
  }
}

TEST(TimelineLayout, ScrollIsClampedToTheContent) {
  // The content is 100 * 2 + 10 + 160 = 370 points wide, so a view of 300 can scroll by at most
  // 70, and one of 1000 not at all.
  const TimelineLayout scrolled{2, 500, 10};
  EXPECT_EQ(scrolled.clamped(100, 300, 160).scrollX, 70);
  EXPECT_EQ(scrolled.clamped(100, 1000, 160).scrollX, 0);
  // A scroll already within the limit is kept.
  EXPECT_EQ((TimelineLayout{2, 40, 10}).clamped(100, 300, 160).scrollX, 40);
  EXPECT_EQ(scrolled.clamped(0, 300, 160).scrollX, 0);
  EXPECT_EQ(scrolled.clamped(-50, 300, 160).scrollX, 0);
  EXPECT_EQ(scrolled.clamped(100, nan, 160).scrollX, 370);  // a broken width counts as 0
  // The NaN inset makes the content width NaN, which has to end as a limit of 0.
  EXPECT_EQ(scrolled.clamped(100, 300, nan).scrollX, 0);
  EXPECT_EQ(scrolled.clamped(int64Max, 300, 160).scrollX, 500);
  EXPECT_EQ(scrolled.clamped(100, 300, 160).pixelsPerFrame, 2);
}

TEST(TimelineLayout, ZoomKeepsThePositionUnderTheAnchor) {
  const TimelineLayout layout{10, 100, 10};
  const TimelineLayout zoomed = layout.zoomed(20, 210);
  // Position 30 lies under x 210 before and after: 30 * 20 + 10 - 400 = 210.
  EXPECT_EQ(zoomed, (TimelineLayout{20, 400, 10}));
  EXPECT_DOUBLE_EQ(zoomed.positionAtX(210), 30);
  EXPECT_EQ(layout.zoomedBy(2, 210), zoomed);
  // Zooming in near frame 0 would need a negative scroll.
  EXPECT_EQ((TimelineLayout{10, 0, 10}).zoomed(40, 5).scrollX, 0);
  // Zoom factors of 0, below 0 or not a number end at the lower end, with a finite scroll.
  for (const double factor : {0.0, -2.0, nan}) {
    const TimelineLayout out = layout.zoomedBy(factor, 210);
    EXPECT_EQ(out.pixelsPerFrame, 0.005);
    EXPECT_TRUE(std::isfinite(out.scrollX));
  }
  EXPECT_EQ(layout.zoomed(1e9, 210).pixelsPerFrame, 120);
  // Both anchors make the computed scroll NaN, the infinite one by subtracting infinity from
  // infinity; the scroll field turns that into 0.
  EXPECT_EQ(layout.zoomed(20, nan).scrollX, 0);
  EXPECT_EQ(layout.zoomed(20, inf).scrollX, 0);
}

TEST(TimelineLayout, RevealingScrollsAFrameToTheMargin) {
  const TimelineLayout layout{10, 0, 10};                 // frame f at x = 10 f + 10
  EXPECT_EQ(layout.revealing(20, 400, 40), layout);       // x 210: in view
  EXPECT_EQ(layout.revealing(50, 400, 40).scrollX, 470);  // x 510 brought to 40
  // Coming from the right gives the same scroll as coming from the left: x is 510 - 1000 = -490,
  // and 1000 - 490 - 40 = 470.
  EXPECT_EQ((TimelineLayout{10, 1000, 10}).revealing(50, 400, 40).scrollX, 470);
  EXPECT_EQ(layout.revealing(0, 400, 40).scrollX, 0);  // would be negative
  EXPECT_DOUBLE_EQ(layout.revealing(1'000'000'000, 400, 40).xOfFrame(1'000'000'000), 40);
  // The frame number is converted to double before it is multiplied, so about 9.2e19 is reached
  // without integer overflow.
  EXPECT_GT(layout.revealing(int64Max, 400, 40).scrollX, 9e19);
}

TEST(TimelineLayout, FollowsThePlayheadInThePlayingDirection) {
  struct Case {
    const char* what;
    double scroll;
    std::int64_t frame;
    bool forward;
    double width, expectedScroll;
  };
  // 10 points per frame, inset 10, margin 40: frame f lies at x = 10 f + 10 - scroll.
  const Case cases[] = {
      {"forward, in view", 0, 30, true, 400, 0},
      {"forward, past the right margin", 0, 37, true, 400, 340},
      {"forward, left of the view", 1000, 50, true, 400, 470},
      {"forward, between 0 and the left margin", 100, 12, true, 400, 100},
      {"backward, in view", 0, 30, false, 400, 0},
      {"backward, left of the margin", 1000, 50, false, 400, 150},
      {"backward, right of the view", 0, 50, false, 400, 150},
      {"backward, between the right margin and the edge", 0, 37, false, 400, 0},
      {"backward near the start", 100, 2, false, 400, 0},
      {"narrow view, in view", 0, 3, true, 60, 0},
      {"narrow view, past the edge", 0, 10, true, 60, 110},
      {"negative width", 0, 10, false, -5, 110},
  };
  // In the 400-point view the right margin starts at 360. Frame 37 lies at 380, so forward play
  // brings it to 40 with scroll 340, while backward play leaves it alone. Backward, frame 50 seen
  // from scroll 1000 lands at 360, which is scroll 150. The 60-point view is below two margins, so
  // frame 10 at 110 goes to the left edge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TimelineLayout layout{10, c.scroll, 10};
    const TimelineLayout followed = layout.followingPlayhead(c.frame, c.forward, c.width, 40);
    EXPECT_DOUBLE_EQ(followed.scrollX, c.expectedScroll);
    EXPECT_EQ(followed.pixelsPerFrame, 10);
  }
}

TEST(TimelineLayout, ZoomSliderIsLogarithmicFromTheFitZoomTo120) {
  // A fit zoom of 1 has logarithm 0, so positions here are simply the logarithm of the zoom
  // divided by ln 120.
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(120, 1), 1);
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(500, 1), 1);
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(1, 1), 0);
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(0.5, 1), 0);      // below the fit zoom
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(60, 100), 0);     // the lower end is at most 60
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(0.005, nan), 0);  // lower end ln 0.005
  EXPECT_DOUBLE_EQ(TimelineLayout::zoomPosition(nan, 1), 0);
  EXPECT_NEAR(TimelineLayout::pixelsPerFrameForZoom(0.5, 1), std::sqrt(120.0), 1e-12);
  EXPECT_DOUBLE_EQ(TimelineLayout::pixelsPerFrameForZoom(0, 1), 1);
  EXPECT_DOUBLE_EQ(TimelineLayout::pixelsPerFrameForZoom(1, 1), 120);
  EXPECT_DOUBLE_EQ(TimelineLayout::pixelsPerFrameForZoom(7, 1), 120);
  EXPECT_DOUBLE_EQ(TimelineLayout::pixelsPerFrameForZoom(nan, 1), 1);
  // A fit zoom below the range starts the slider at 0.005; the tolerance allows for rounding in
  // the exponential.
  EXPECT_NEAR(TimelineLayout::pixelsPerFrameForZoom(0, 0.0001), 0.005, 1e-15);
  EXPECT_NEAR(TimelineLayout::pixelsPerFrameForZoom(0, -inf), 0.005, 1e-15);
  // The round trip includes fit zooms beyond both limits, 0.001 below the zoom range and 90 above
  // the cap of 60, where both functions must agree on the same lower end.
  for (const double fit : {0.001, 0.02, 1.0, 6.0, 60.0, 90.0}) {
    for (const double position : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      SCOPED_TRACE(testing::Message() << fit << " at " << position);
      const double zoom = TimelineLayout::pixelsPerFrameForZoom(position, fit);
      EXPECT_NEAR(TimelineLayout::zoomPosition(zoom, fit), position, 1e-12);
    }
  }
}

TEST(TimelineLayout, TrimmedLengthRoundsWholeFramesAwayFromZero) {
  const TimelineLayout layout{4, 0, 10};
  struct Case {
    std::int64_t duration;
    double dx;
    std::int64_t expected;
  };
  // At 4 points per frame, 1.9 points are 0.475 frames and round to 0, while -200 points are -50
  // frames and stop at length 1. The drags of 1e30 points exceed 64 bits, so both the rounding and
  // the sum have to saturate.
  const Case cases[] = {
      {24, -10, 21},  // -2.5 frames round to -3
      {24, -6, 22},   // -1.5 to -2
      {24, 2, 25},    // 0.5 to 1
      {24, 1.9, 24},  //
      {24, -200, 1},  // never below one frame
      {24, 0, 24},          {24, nan, 24}, {24, inf, 24},
      {0, nan, 1},          {-7, 0, 1},    {int64Max, 1e30, int64Max},
      {int64Max, -1e30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " by " << c.dx);
    EXPECT_EQ(layout.trimmedDuration(c.duration, c.dx), c.expected);
  }
}

}  // namespace timeline_layout_test
}  // namespace quorvale
