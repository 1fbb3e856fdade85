#include "core/render/motion_state.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(MotionState, PresetsZoomAndPanWithinTheHeadroom) {
  using P = MotionPreset;
  const struct {
    P preset;
    double amount, progress;
    MotionState want;
  } cases[] = {
      {P::zoomIn, 0.5, 0.5, {1.075, 0, 0}},
      {P::panLeft, 0.5, 0.5, {1.15, 0, 0}},
      {P::zoomIn, 1, 0, {1, 0, 0}},
      {P::zoomIn, 1, 1, {1.3, 0, 0}},
      {P::zoomOut, 1, 0, {1.3, 0, 0}},
      {P::zoomOut, 1, 1, {1, 0, 0}},
      {P::panLeft, 1, 0, {1.3, -0.15, 0}},
      {P::panLeft, 1, 1, {1.3, 0.15, 0}},
      {P::panRight, 1, 0, {1.3, 0.15, 0}},
      {P::panRight, 1, 1, {1.3, -0.15, 0}},
      {P::panUp, 1, 1, {1.3, 0, 0.15}},
      {P::panDown, 1, 1, {1.3, 0, -0.15}},
      {P::zoomIn, 2, 1, {1.3, 0, 0}},  // an amount above 1 moves as 1
      {P::zoomIn, 1, 7, {1.3, 0, 0}},  // progress is kept in 0...1
      {P::zoomIn, 1, -3, {1, 0, 0}},
      {P::panUp, 1, nan, {1.3, 0, -0.15}},  // NaN progress is the start
      {P::zoomIn, 0, 0.5, MotionState::identity()},
      {P::zoomIn, -1, 0.5, MotionState::identity()},
      {P::zoomIn, nan, 0.5, MotionState::identity()},
      {P::none, 1, 0.5, MotionState::identity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << rawValue(c.preset) << " amount " << c.amount << " at " << c.progress);
    const MotionState s = MotionState::make(c.preset, Easing::linear, c.amount, c.progress);
    EXPECT_NEAR(s.zoom, c.want.zoom, 1e-12);
    EXPECT_NEAR(s.panX, c.want.panX, 1e-12);
    EXPECT_NEAR(s.panY, c.want.panY, 1e-12);
  }
}

TEST(MotionState, EasingShapesTheProgress) {
  // Ease-in at a quarter: 1/16 of the way.
  EXPECT_NEAR(MotionState::make(MotionPreset::zoomIn, Easing::easeIn, 1, 0.25).zoom, 1 + 0.3 / 16,
              1e-12);
  // Ease-in-out passes the middle at half the way, so a pan is centred there.
  EXPECT_EQ(MotionState::make(MotionPreset::panRight, Easing::easeInOut, 1, 0.5).panX, 0.0);
}

}  // namespace
}  // namespace quorvale
