/*
 * Checks the judgements on a recorded tour layout with hand-made rectangles, so no window is
 * needed. A helper builds an entry that passes as a whole, and each case then moves one rectangle
 * just up to or just over a limit. The later tests do the same for the panels, the container and
 * the targets before and after a resize.
 */
#include "devmodes/selfcheck/onboarding/tour_checks.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes {
namespace {

using Entry = app::TourLayoutRecord::Entry;

// The defaults all hold in a 1440×876 container, with the spotlight 6 pt wider than the target on
// each side, so a test fails only through the rectangle it changes.
Entry entry(QRectF target, QRectF callout = {400, 300, 320, 170}) {
  Entry e;
  e.container = {0, 0, 1440, 876};
  e.target = target;
  e.spotlight = target.adjusted(-6, -6, 6, 6);
  e.callout = callout;
  return e;
}

TEST(TourChecks, TargetAndCalloutEdges) {
  struct Case {
    const char* what;
    QRectF rect;
    bool target;   // as the step's target
    bool callout;  // as its callout
  };
  // Each rectangle is tried in both roles, because the size limits differ: a target needs more
  // than 20 pt each way, a callout more than 200 by 80. Position has half a point of slack: 1040.5
  // + 400 = 1440.5 still passes against the width of 1440, 1440.6 doesn't.
  const std::vector<Case> cases{
      {"a panel", {10, 10, 400, 300}, true, true},
      {"20 pt wide", {10, 10, 20, 300}, false, false},
      {"20 pt high", {10, 10, 300, 20}, false, false},
      {"0.5 pt past the right edge", {1040.5, 10, 400, 300}, true, true},
      {"0.6 pt past the right edge", {1040.6, 10, 400, 300}, false, false},
      {"0.5 pt above the top", {10, -0.5, 400, 300}, true, true},
      {"200 pt wide", {10, 10, 200, 300}, true, false},
      {"80 pt high", {10, 10, 300, 80}, true, false},
      {"200.5 × 80.5", {10, 10, 200.5, 80.5}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasRealTarget(entry(c.rect)), c.target) << c.what;
    // The target stays a good panel here, so only the callout decides.
    EXPECT_EQ(calloutInside(entry({10, 10, 400, 300}, c.rect)), c.callout) << c.what;
  }
}

TEST(TourChecks, SpotlightAndViews) {
  Entry e = entry({100, 100, 300, 200});
  EXPECT_TRUE(spotlightSurroundsTarget(e));
  // Ends at x 399 while the target ends at 400, so one uncovered point is enough to fail.
  e.spotlight = {100, 100, 299, 200};
  EXPECT_FALSE(spotlightSurroundsTarget(e));
  // Only the part inside the container has to be in the spotlight.
  e.target = {1300, 100, 300, 200};
  // The target runs to x 1600 but the container ends at 1440; the spotlight from 1294 to 1446
  // covers what is left.
  e.spotlight = {1294, 94, 152, 212};
  EXPECT_TRUE(spotlightSurroundsTarget(e));

  const QRectF canvas(10, 500, 1000, 200);
  EXPECT_TRUE(pointsAtView(canvas.adjusted(1, 1, -1, -1), canvas));
  // Grown by a point, this target still starts half a point to the right of the view.
  EXPECT_FALSE(pointsAtView(canvas.adjusted(1.5, 1, -1, -1), canvas));
}

TEST(TourChecks, PanelOrderAndSizes) {
  // Neighbours share their edges (300 and 1000), so touching panels count as in order.
  const QRectF media(0, 44, 300, 500), program(300, 44, 700, 500), inspector(1000, 44, 440, 500);
  const QRectF exportButton(1340, 6, 90, 28);
  EXPECT_TRUE(panelsInOrder(media, program, inspector, exportButton));
  EXPECT_FALSE(panelsInOrder(program, media, inspector, exportButton));
  // The three refused buttons are too wide, below the panels' top edge, and too far from the right
  // edge, in that order.
  EXPECT_FALSE(panelsInOrder(media, program, inspector, {1280, 6, 160, 28}));
  EXPECT_FALSE(panelsInOrder(media, program, inspector, {1340, 50, 90, 28}));
  EXPECT_FALSE(panelsInOrder(media, program, inspector, {1100, 6, 90, 28}));

  EXPECT_TRUE(atMinimumSize({0, 0, 1100, 700}));
  EXPECT_FALSE(atMinimumSize({0, 0, 1100, 699.5}));
  EXPECT_TRUE(coversWorkspace({0, 0, 1440, 876}, {1440, 900}));
  EXPECT_FALSE(coversWorkspace({0, 0, 1440, 900}, {1440, 900}));  // no menu bar above it
  // 876 of 900 leaves 24 pt for the menu bar; 850 leaves 50, which is too much to count as
  // covered.
  EXPECT_FALSE(coversWorkspace({0, 0, 1440, 850}, {1440, 900}));
  EXPECT_FALSE(coversWorkspace({}, {1440, 900}));
  EXPECT_EQ(sizeText({1440, 900}), "(1440.0, 900.0)");
}

TEST(TourChecks, TargetsFollowTheResize) {
  const TourTargetMap before{{TourStep::timeline, {0, 600, 1440, 276}},
                             {TourStep::export_, {1340, 6, 90, 28}}};
  TourTargetMap after{{TourStep::timeline, {0, 480, 1100, 220}},
                      {TourStep::export_, {1000, 6, 90, 28}}};
  EXPECT_TRUE(targetsFollowResize(before, after));
  // Only Export has moved now, and one of the two isn't enough.
  after[TourStep::timeline] = before.at(TourStep::timeline);
  EXPECT_FALSE(targetsFollowResize(before, after));
  after.erase(TourStep::timeline);
  EXPECT_TRUE(targetsFollowResize(before, after));  // missing on one side: moved
  EXPECT_FALSE(targetsFollowResize({}, {}));        // missing on both: the same
}

}  // namespace
}  // namespace quorvale::devmodes
