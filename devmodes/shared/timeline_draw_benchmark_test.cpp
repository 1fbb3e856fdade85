/*
 * Times an empty project at a drawable size, then tries sizes that allow no picture.
 */
#include "devmodes/shared/timeline_draw_benchmark.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "devmodes/shared/test_application.hpp"
#include "devmodes/shared/windowless_workspace.hpp"

namespace quorvale::devmodes {
namespace {

TEST(TimelineDrawBenchmark, GivesAFiniteMedianAndNaNWhenNoPictureCanBeMade) {
  // Must come before the workspace, whose undo stack takes the application as its parent.
  testApplication();
  auto made = makeWindowlessWorkspace(Project{});
  const double median = benchmarkTimelineDraw(made->workspace(), 3, 400, 120);
  EXPECT_TRUE(std::isfinite(median));
  EXPECT_GE(median, 0);
  // In turn: no width, 0.4 cut to 0 pixels, NaN, and 2,000,000 pixels.
  for (auto [width, height] : {std::pair{0.0, 120.0}, {400.0, 0.2}, {NAN, 120.0}, {1e6, 10.0}})
    EXPECT_TRUE(std::isnan(benchmarkTimelineDraw(made->workspace(), 1, width, height)))
        << width << " × " << height;
}

}  // namespace
}  // namespace quorvale::devmodes
