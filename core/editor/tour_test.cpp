/*
 * Checks the order and titles of the tour's steps and the geometry that puts a callout beside its
 * target. The step tests call free functions on TourStep; the geometry tests mostly run tables of
 * cases through spotlight, placeCallout and arrowAnchor and compare the results with fixed
 * numbers. Coordinates grow rightwards and downwards, and an edge names the side of the target the
 * callout sits on, so top means above it. No state is shared between tests, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/editor/tour_geometry.hpp"
#include "core/editor/tour_step.hpp"

namespace quorvale {

// Readable failure messages (internal linkage, so no other test's printers clash).
static void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
// GoogleTest finds PrintTo by argument-dependent lookup, which does not see into an unnamed
// namespace, so both printers stand in quorvale itself and not in the namespace below.
static void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

using enum CalloutEdge;

TEST(TourStep, OrderNumbersAndNeighbours) {
  EXPECT_EQ(next(TourStep::media), TourStep::timeline);
  EXPECT_EQ(next(TourStep::inspector), TourStep::export_);
  EXPECT_EQ(next(TourStep::export_), std::nullopt);
  EXPECT_EQ(previous(TourStep::timeline), TourStep::media);
  EXPECT_EQ(previous(TourStep::media), std::nullopt);
  EXPECT_EQ(number(TourStep::media), 1);
  EXPECT_EQ(number(TourStep::export_), 5);
  for (TourStep step : allTourSteps) {
    EXPECT_EQ(tourStep(rawValue(step)), step);
    EXPECT_EQ(isLast(step), step == TourStep::export_);
    EXPECT_FALSE(title(step).empty());
    EXPECT_FALSE(text(step).empty());
  }
  // Raw values and numbers differ: 5 is the number of export_, yet no step has it as its raw
  // value. Both ends must give nullopt, not a clamped step.
  EXPECT_EQ(tourStep(-1), std::nullopt);
  EXPECT_EQ(tourStep(5), std::nullopt);
  EXPECT_EQ(title(TourStep::program), "Watch it play");
  EXPECT_EQ(caseNamed<CalloutEdge>("trailing"), trailing);
  // Names match with their case, so a capital letter is enough to miss.
  EXPECT_EQ(caseNamed<CalloutEdge>("Top"), std::nullopt);
}

TEST(TourStep, CalloutEdgesInPreferenceOrder) {
  const auto edges = [](TourStep s) {
    const auto e = calloutEdges(s);
    // The parentheses matter: with braces this would be a vector holding the two iterators instead
    // of the edges between them.
    return std::vector(e.begin(), e.end());
  };
  EXPECT_EQ(edges(TourStep::media), (std::vector{trailing, bottom, top}));
  EXPECT_EQ(edges(TourStep::timeline), (std::vector{top, bottom}));
  EXPECT_EQ(edges(TourStep::program), (std::vector{bottom, trailing, leading, top}));
  EXPECT_EQ(edges(TourStep::inspector), (std::vector{leading, bottom, top}));
  EXPECT_EQ(edges(TourStep::export_), (std::vector{bottom, leading}));
}

TEST(TourGeometry, Spotlight) {
  const Rect bounds(0, 0, 1000, 800);
  // The target grows by the outset on all four sides and is then cut to the bounds. In the second
  // case x runs from -56 to 56 after growing, and the cut leaves 0 to 56. In the fourth the right
  // edge moves from -6 to 0 and only touches the bounds, which must give the empty rectangle, not
  // one of zero width and some height. A NaN outset leaves the target as it is.
  const struct {
    Rect target;
    double outset;
    Rect want;
  } cases[] = {
      {{100, 100, 200, 100}, 6, {94, 94, 212, 112}},
      {{-50, 10, 100, 100}, 6, {0, 4, 56, 112}},  // cut to the bounds
      {{2000, 2000, 100, 100}, 6, {0, 0, 0, 0}},  // entirely outside
      {{-106, 10, 100, 100}, 6, {0, 0, 0, 0}},    // grown only up to the left edge
      {{100, 100, 200, 100}, std::nan(""), {100, 100, 200, 100}},
      {{100, 100, -200, 100}, 6, {94, 94, 12, 112}},  // a negative width counts as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.target));
    EXPECT_EQ(TourGeometry::spotlight(c.target, bounds, c.outset), c.want);
  }
}

// One row of the table below. An expected edge of inside goes with no arrow anchor; the four sides
// each come with one.
struct PlacementCase {
  const char* name;
  Rect bounds;
  Size size;
  Rect target;
  std::vector<CalloutEdge> edges;
  double margin;
  CalloutPlacement want;
};

// The two window sizes the tour is laid out for: a full window and a small one.
TEST(TourGeometry, PlacesCallouts) {
  const Rect large(0, 0, 1000, 800);
  // With a margin of 12 this leaves 12 to 388 across and 12 to 288 down for the callout.
  const Rect small(0, 0, 400, 300);
  const std::vector<CalloutEdge> all{top, bottom, leading, trailing};
  // Beside the panel, x is 300 + 16 = 316 and y is the panel's middle less half the height, 150 -
  // 60 = 90. When sliding, centring on 940 would give x 790, but the margin stops it at 988 - 300
  // = 688 while the arrow stays at 940. Above a target at y 200 the room runs from 12 to 184, so a
  // height of 172 just fits and 173 falls back to inside.
  const PlacementCase cases[] = {
      {"beside a panel",
       large,
       {300, 120},
       {100, 100, 200, 100},
       {trailing, bottom, top},
       12,
       {{316, 90, 300, 120}, trailing, Point{316, 150}}},
      {"above the timeline",
       large,
       {400, 150},
       {0, 600, 1000, 200},
       {top, bottom},
       12,
       {{300, 434, 400, 150}, top, Point{500, 584}}},
      {"no room on any side",
       small,
       {300, 100},
       {0, 0, 400, 300},
       all,
       12,
       {{50, 28, 300, 100}, inside, std::nullopt}},
      {"left edge falls through",
       large,
       {300, 120},
       {0, 300, 200, 200},
       {leading, trailing},
       12,
       {{216, 340, 300, 120}, trailing, Point{216, 400}}},
      {"only inside listed",
       large,
       {300, 120},
       {100, 100, 200, 100},
       {inside},
       12,
       {{50, 64, 300, 120}, inside, std::nullopt}},
      {"empty list",
       large,
       {300, 120},
       {100, 100, 200, 100},
       {},
       12,
       {{50, 64, 300, 120}, inside, std::nullopt}},
      {"slides along the side",
       large,
       {300, 120},
       {900, 100, 80, 100},
       {bottom},
       12,
       {{688, 216, 300, 120}, bottom, Point{940, 216}}},
      {"exactly as large as the room",
       small,
       {376, 172},
       {0, 200, 400, 100},
       {top},
       12,
       {{12, 12, 376, 172}, top, Point{200, 184}}},
      {"one point too tall",
       small,
       {376, 173},
       {0, 200, 400, 100},
       {top},
       12,
       {{12, 115, 376, 173}, inside, std::nullopt}},
      {"margin beyond half the bounds",
       small,
       {100, 50},
       {50, 50, 100, 100},
       all,
       500,
       {{200, 150, 100, 50}, inside, std::nullopt}},
      {"target outside the safe area",
       small,
       {100, 50},
       {500, 500, 10, 10},
       {inside},
       12,
       {{150, 28, 100, 50}, inside, std::nullopt}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The gap between target and callout is 16 for every case, and the expected frames count on
    // it.
    const CalloutPlacement got =
        TourGeometry::placeCallout(c.size, c.target, c.bounds, c.edges, 16, c.margin);
    EXPECT_EQ(got.frame, c.want.frame);
    EXPECT_EQ(got.edge, c.want.edge);
    EXPECT_EQ(got.arrowAnchor, c.want.arrowAnchor);
  }
}

TEST(TourGeometry, ArrowAnchor) {
  // The anchor lies on the callout's side that faces the target, in the middle of the stretch they
  // share, and keeps the inset from both corners: 100 - 18 = 82 in the first case. A side of 30 is
  // shorter than two insets of 18, so its centre, 15, is used.
  const struct {
    CalloutEdge edge;
    Rect callout, target;
    double inset;
    std::optional<Point> want;
  } cases[] = {
      {bottom,
       {0, 0, 100, 50},
       {500, 0, 100, 50},
       18,
       Point{82, 0}},  // aims at a target beyond the end
      {top, {200, 0, 100, 50}, {0, 100, 10, 10}, 18, Point{218, 50}},
      {leading, {0, 0, 100, 30}, {200, 500, 10, 10}, 18, Point{100, 15}},  // too short: its centre
      {trailing, {0, 0, 100, 200}, {150, 20, 50, 40}, 18, Point{0, 40}},   // middle of the overlap
      {inside, {0, 0, 100, 50}, {0, 0, 100, 50}, 18, std::nullopt},
      {top,
       {0, 0, 100, 50},
       {500, 0, 10, 10},
       -10,
       Point{100, 50}},  // a negative inset counts as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.callout));
    EXPECT_EQ(TourGeometry::arrowAnchor(c.edge, c.callout, c.target, c.inset), c.want);
  }
}

TEST(TourGeometry, NonsenseInputGivesFiniteGeometry) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<CalloutEdge> edges{top, bottom, leading, trailing, inside};
  const CalloutPlacement p = TourGeometry::placeCallout({nan, -50}, {inf, nan, -10, 1e308},
                                                        {0, 0, -400, inf}, edges, nan, -12);
  for (double v : {p.frame.x, p.frame.y, p.frame.width, p.frame.height})
    EXPECT_TRUE(std::isfinite(v));
  // Both the NaN width and the negative height must come out as 0.
  EXPECT_EQ(p.frame.size(), (Size{0, 0}));
  // Which edge is chosen for such input is left open, so an anchor is checked only when there is
  // one.
  if (p.arrowAnchor) {
    EXPECT_TRUE(std::isfinite(p.arrowAnchor->x));
    EXPECT_TRUE(std::isfinite(p.arrowAnchor->y));
  }
  const Rect s = TourGeometry::spotlight({nan, inf, inf, -inf}, {0, 0, 1000, 800}, inf);
  EXPECT_EQ(s, Rect());
}

}  // namespace
}  // namespace quorvale
