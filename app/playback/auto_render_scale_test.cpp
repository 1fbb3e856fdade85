/*
 * Feeds made-up render times to AutoRenderScale at 40 ms a frame and compares the scale after each
 * judgement, then checks that unusable times move nothing.
 */
#include "app/playback/auto_render_scale.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quorvale::app {
namespace auto_render_scale_test {

// Playback at 25 frames a second: 40 ms a frame.
constexpr double frame = 0.040;

// Each case plays renders of the given times and expects the scale after each group of four.
TEST(AutoRenderScale, HalvesWhileRendersAreSlowAndComesBackWhenTheyAreFast) {
  struct Case {
    const char* what;
    std::vector<double> renders;  // seconds, in groups of four
    std::vector<double> scales;   // after each group
  };
  // At 40 ms a frame, a render is slow above 24 ms (0.6 of a frame) and fast below 3.5 ms (0.35 of
  // a frame, divided by 4). So 3 ms lets the scale rise, while 10 ms is neither and holds it.
  const Case cases[] = {
      {"renders that fit keep the monitor's size", {0.01, 0.015, 0.02, 0.015}, {1}},
      {"slow renders halve the scale, then quarter it, and no further",
       {0.09, 0.08, 0.1, 0.09, 0.05, 0.05, 0.05, 0.05, 0.045, 0.05, 0.05, 0.05},
       {0.5, 0.25, 0.25}},
      {"one slow decode among fast renders changes nothing", {0.2, 0.001, 0.001, 0.001}, {1}},
      {"fast renders at a quarter come back a step at a time",
       {0.1,   0.1,   0.1,   0.1,   0.1,   0.1,   0.1,   0.1,   0.003, 0.003,
        0.003, 0.003, 0.003, 0.003, 0.003, 0.003, 0.003, 0.003, 0.003, 0.003},
       {0.5, 0.25, 0.5, 1, 1}},
      {"renders that would not fit at twice the scale stay",
       {0.1, 0.1, 0.1, 0.1, 0.01, 0.01, 0.01, 0.01},
       {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoRenderScale scale;
    std::vector<double> seen;
    for (std::size_t i = 0; i < c.renders.size(); ++i) {
      scale.noteRender(c.renders[i], frame);
      if ((i + 1) % AutoRenderScale::rendersPerJudgement == 0) seen.push_back(scale.scale());
    }
    // Exact comparison works because halving and doubling 1.0 leaves no rounding error.
    EXPECT_EQ(seen, c.scales);
  }
}

TEST(AutoRenderScale, BrokenTimesAreIgnored) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  AutoRenderScale scale;
  // Were these 24 calls counted, they would fill six judgements, and the one-second renders could
  // lower the scale.
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(scale.noteRender(nan, frame));
    EXPECT_FALSE(scale.noteRender(1.0, 0.0));
    EXPECT_FALSE(scale.noteRender(1.0, nan));
  }
  EXPECT_EQ(scale.scale(), 1.0);
}

}  // namespace auto_render_scale_test
}  // namespace quorvale::app
