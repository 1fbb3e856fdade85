#include "core/render/placement_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorvale {
namespace placement_geometry_test {

using namespace PlacementGeometry;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

void expectNear(Point actual, Point expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(PlacementGeometry, FitScaleForEachMode) {
  const struct {
    FitMode fit;
    double imageW, imageH, canvasW, canvasH;
    FitScale want;
  } cases[] = {
      {FitMode::fit, 4000, 3000, 1920, 1080, {0.36, 0.36}},
      {FitMode::fill, 4000, 3000, 1920, 1080, {0.48, 0.48}},
      {FitMode::stretch, 4000, 3000, 1920, 1080, {0.48, 0.36}},
      {FitMode::fit, 3000, 4000, 1920, 1080, {0.27, 0.27}},
      // No usable image size: unscaled.
      {FitMode::fill, 0, 3000, 1920, 1080, {1, 1}},
      {FitMode::fill, -4000, 3000, 1920, 1080, {1, 1}},
      {FitMode::stretch, nan, 3000, 1920, 1080, {1, 1}},
      {FitMode::fit, 1e-320, 1, 1920, 1080, {1, 1}},  // the ratio would overflow
      // An unusable canvas side counts as 0.
      {FitMode::stretch, 4000, 3000, -1920, nan, {0, 0}},
      {FitMode::fit, 4000, 3000, inf, 1080, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << rawValue(c.fit) << " " << c.imageW << "x" << c.imageH
                                    << " on " << c.canvasW << "x" << c.canvasH);
    const FitScale s = fitScale(c.fit, c.imageW, c.imageH, c.canvasW, c.canvasH);
    EXPECT_NEAR(s.x, c.want.x, 1e-12);
    EXPECT_NEAR(s.y, c.want.y, 1e-12);
  }
}

// Where the image's corners and centre land, in y-up canvas pixels.
struct Landing {
  Point bottomLeft, topLeft, topRight, centre;
};

Landing land(FitMode fit, const ClipTransform& t, Size image, Size canvas,
             MotionState motion = MotionState::identity()) {
  const Affine a = transform(fit, t, image, canvas, motion);
  return {a.apply({0, 0}), a.apply({0, image.height}), a.apply({image.width, image.height}),
          a.apply({image.width / 2, image.height / 2})};
}

TEST(PlacementGeometry, TransformFitsFramesAndMovesThePhoto) {
  const Size photo{4000, 3000};
  const Size canvas{1920, 1080};

  // Fill covers the width; the photo is centred with equal overhang above and below.
  Landing l = land(FitMode::fill, {}, photo, canvas);
  expectNear(l.bottomLeft, {0, -180});
  expectNear(l.topRight, {1920, 1260});
  expectNear(l.centre, {960, 540});

  // Offsets are shares of the canvas; positive offsetY moves the photo down the screen,
  // which is towards y = 0 here.
  ClipTransform moved;
  moved.offsetX = 0.25;
  moved.offsetY = 0.25;
  expectNear(land(FitMode::fit, moved, photo, canvas).centre, {960 + 480, 540 - 270});

  // Flips mirror about the photo's own centre.
  ClipTransform flipped;
  flipped.flipHorizontal = true;
  flipped.flipVertical = true;
  l = land(FitMode::fit, flipped, photo, canvas);
  expectNear(l.bottomLeft, {960 + 720, 540 + 540});
  expectNear(l.topRight, {960 - 720, 540 - 540});

  // A clockwise quarter turn stands a fitted landscape photo upright, keeping the scale of its
  // unrotated size: its top-left corner goes to the top right, and it overflows the canvas.
  ClipTransform turned;
  turned.rotationDegrees = 90;
  l = land(FitMode::fit, turned, photo, canvas);
  expectNear(l.topLeft, {960 + 540, 540 + 720});
  expectNear(l.bottomLeft, {960 - 540, 540 + 720});

  // The clip's scale and the motion zoom multiply about the canvas centre, after the
  // rotation; a pan adds to the offset.
  ClipTransform scaled;
  scaled.scale = 2;
  scaled.offsetX = 0.1;
  l = land(FitMode::fit, scaled, photo, canvas, {1.5, 0.05, -0.1});
  expectNear(l.centre, {960 + 0.15 * 1920, 540 + 0.1 * 1080});
  expectNear(l.topRight, {l.centre.x + 720 * 3, l.centre.y + 540 * 3});

  // With a stretch the photo covers exactly the canvas.
  l = land(FitMode::stretch, {}, photo, canvas);
  expectNear(l.bottomLeft, {0, 0});
  expectNear(l.topRight, {1920, 1080});
}

TEST(PlacementGeometry, MotionMovesThePhotoTheWayItsNameSays) {
  const Size photo{1920, 1080};
  const Size canvas{1920, 1080};
  auto centreAtEnd = [&](MotionPreset preset) {
    return land(FitMode::fill, {}, photo, canvas, MotionState::make(preset, Easing::linear, 1, 1))
        .centre;
  };
  // Panning left reveals what lies to the left: the photo itself travels right.
  EXPECT_GT(centreAtEnd(MotionPreset::panLeft).x, 960);
  EXPECT_LT(centreAtEnd(MotionPreset::panRight).x, 960);
  // Panning up travels the photo down the screen (towards y = 0 in y-up pixels).
  EXPECT_LT(centreAtEnd(MotionPreset::panUp).y, 540);
  EXPECT_GT(centreAtEnd(MotionPreset::panDown).y, 540);

  // A photo that fills the canvas keeps covering it for the whole of every motion.
  for (MotionPreset preset : movingPresets()) {
    for (double progress : {0.0, 0.3, 0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << rawValue(preset) << " at " << progress);
      const Landing l = land(FitMode::fill, {}, photo, canvas,
                             MotionState::make(preset, Easing::easeInOut, 1, progress));
      EXPECT_LE(l.bottomLeft.x, 1e-9);
      EXPECT_LE(l.bottomLeft.y, 1e-9);
      EXPECT_GE(l.topRight.x, 1920 - 1e-9);
      EXPECT_GE(l.topRight.y, 1080 - 1e-9);
    }
  }
}

TEST(PlacementGeometry, SlowZoomMovesEvenlyBelowAPixelPerFrame) {
  // Ten seconds of a gentle linear zoom at 30 fps: the photo's corner must glide by the same
  // fraction of a pixel every frame, never snap to whole pixels.
  const Size photo{4000, 3000};
  const Size canvas{1920, 1080};
  const int frames = 300;
  std::vector<double> xs;
  for (int f = 0; f < frames; ++f) {
    const double progress = static_cast<double>(f) / (frames - 1);
    const MotionState motion =
        MotionState::make(MotionPreset::zoomIn, Easing::linear, 0.2, progress);
    xs.push_back(transform(FitMode::fill, {}, photo, canvas, motion).apply({0, 0}).x);
  }
  const double firstStep = xs[1] - xs[0];
  EXPECT_LT(firstStep, 0.0);  // the corner moves out as the photo grows
  EXPECT_GT(firstStep, -1.0);
  for (int f = 1; f < frames; ++f) EXPECT_NEAR(xs[f] - xs[f - 1], firstStep, 1e-9) << f;

  // Eased, the steps differ, but change only a little from one frame to the next.
  double lastStep = 0.0;
  for (int f = 1; f < frames; ++f) {
    const auto at = [&](int g) {
      const double p = static_cast<double>(g) / (frames - 1);
      return transform(FitMode::fill, {}, photo, canvas,
                       MotionState::make(MotionPreset::zoomIn, Easing::easeInOut, 0.2, p))
          .apply({0, 0})
          .x;
    };
    const double step = at(f) - at(f - 1);
    EXPECT_LE(step, 0.0) << f;
    EXPECT_NEAR(step, lastStep, 0.01) << f;
    lastStep = step;
  }
}

TEST(PlacementGeometry, DegenerateInputsGiveFiniteMaps) {
  ClipTransform extreme;
  extreme.scale = 1e9;  // clamped by the model
  extreme.offsetX = 1e300;
  extreme.rotationDegrees = 1e300;
  const struct {
    const char* what;
    Size image, canvas;
    MotionState motion;
    ClipTransform clip;
  } cases[] = {
      {"zero image", {0, 0}, {1920, 1080}, {}, {}},
      {"negative image", {-4000, -3000}, {1920, 1080}, {}, {}},
      {"NaN image", {nan, 3000}, {1920, 1080}, {}, {}},
      {"infinite image", {inf, inf}, {1920, 1080}, {}, {}},
      {"tiny image", {1e-320, 1e-320}, {1920, 1080}, {}, {}},
      {"zero canvas", {4000, 3000}, {0, 0}, {}, {}},
      {"NaN canvas", {4000, 3000}, {nan, -1}, {}, {}},
      {"huge canvas", {4000, 3000}, {1e308, 1e308}, {}, {}},
      {"NaN motion", {4000, 3000}, {1920, 1080}, {nan, nan, inf}, {}},
      {"negative zoom", {4000, 3000}, {1920, 1080}, {-2, 0, 0}, {}},
      {"huge zoom", {4000, 3000}, {1920, 1080}, {1e308, 0, 0}, {}},
      {"extreme framing", {4000, 3000}, {1920, 1080}, {}, extreme},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (FitMode fit : allCases<FitMode>()) {
      const Affine a = transform(fit, c.clip, c.image, c.canvas, c.motion);
      EXPECT_TRUE(a.isFinite());
      EXPECT_TRUE(warpMatrix(a, c.image.height, c.canvas.height).isFinite());
    }
  }
  // An unusable motion counts as none.
  EXPECT_EQ(transform(FitMode::fit, {}, {4000, 3000}, {1920, 1080}, {nan, nan, nan}),
            transform(FitMode::fit, {}, {4000, 3000}, {1920, 1080}, MotionState::identity()));
}

TEST(PlacementGeometry, WarpMatrixWorksInPixelRowsFromTheTop) {
  // Same size, no framing: every pixel stays where it is.
  const Affine same = transform(FitMode::fit, {}, {4, 2}, {4, 2}, {});
  const Affine warp = warpMatrix(same, 2, 2);
  expectNear(warp.apply({0, 0}), {0, 0});
  expectNear(warp.apply({3, 1}), {3, 1});

  // Twice the size: source pixel centres fall between destination pixels.
  const Affine doubled = warpMatrix(transform(FitMode::fit, {}, {2, 1}, {4, 2}, {}), 1, 2);
  expectNear(doubled.apply({0, 0}), {0.5, 0.5});
  expectNear(doubled.apply({1, 0}), {2.5, 0.5});

  // A vertical flip takes the photo's top row to the canvas's bottom row.
  ClipTransform flipped;
  flipped.flipVertical = true;
  const Affine flippedWarp = warpMatrix(transform(FitMode::fit, flipped, {4, 3}, {4, 3}, {}), 3, 3);
  expectNear(flippedWarp.apply({1, 0}), {1, 2});

  // A positive offsetY moves the photo down: larger row numbers.
  ClipTransform lower;
  lower.offsetY = 0.5;
  expectNear(warpMatrix(transform(FitMode::fit, lower, {4, 2}, {4, 2}, {}), 2, 2).apply({0, 0}),
             {0, 1});
}

TEST(PlacementGeometry, OverlayOriginsFromTheTopLeft) {
  const Size overlay{200, 50};
  const Size frame{1920, 1080};
  const double m = 37.8;
  const struct {
    OverlayPosition position;
    Point want;
  } cases[] = {
      {OverlayPosition::topLeft, {m, m}},
      {OverlayPosition::top, {860, m}},
      {OverlayPosition::center, {860, 515}},
      {OverlayPosition::right, {1920 - m - 200, 515}},
      {OverlayPosition::bottomLeft, {m, 1080 - m - 50}},
      {OverlayPosition::bottomRight, {1682.2, 992.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.position));
    expectNear(overlayOrigin(c.position, overlay, frame, m), c.want);
  }
  // An overlay wider than its frame overhangs both sides of the centre alike.
  expectNear(overlayOrigin(OverlayPosition::center, {300, 10}, {100, 100}, 5), {-100, 45});
  // Unusable sizes and margins count as 0.
  expectNear(overlayOrigin(OverlayPosition::bottomRight, {nan, -5}, {100, inf}, nan), {100, 0});
}

TEST(PlacementGeometry, HeadroomAndDecodeTarget) {
  const struct {
    MotionPreset preset;
    double amount, want;
  } headrooms[] = {{MotionPreset::zoomIn, 1, 1.3},  {MotionPreset::panUp, 0.5, 1.15},
                   {MotionPreset::zoomOut, 2, 1.3}, {MotionPreset::zoomIn, 0, 1},
                   {MotionPreset::panLeft, -1, 1},  {MotionPreset::zoomIn, nan, 1},
                   {MotionPreset::none, 1, 1}};
  for (const auto& h : headrooms)
    EXPECT_DOUBLE_EQ(motionHeadroom(h.preset, h.amount), h.want) << rawValue(h.preset) << h.amount;

  Clip still;
  Clip zooming;
  zooming.motion = {MotionPreset::zoomIn, 1.0, Easing::linear};
  Clip doubled;
  doubled.transform.scale = 2;
  const struct {
    std::int64_t imageW, imageH, canvasW, canvasH;
    FitMode fit;
    const Clip& clip;
    double want;
  } targets[] = {
      {4000, 3000, 1920, 1080, FitMode::fill, still, 1920},
      {4000, 3000, 1920, 1080, FitMode::fit, still, 1440},
      {4000, 3000, 1920, 1080, FitMode::fill, zooming, 2496},
      {4000, 3000, 1920, 1080, FitMode::stretch, zooming, 2496},
      {4000, 3000, 1920, 1080, FitMode::fit, zooming, 1872},
      {4000, 3000, 1920, 1080, FitMode::fill, doubled, 3840},
      {0, 3000, 1920, 1080, FitMode::fill, zooming, 1920},  // size not recorded
      {-1, -1, 1080, 1920, FitMode::fit, still, 1920},
      {4000, 3000, -1920, -1080, FitMode::fill, still, 0},
      {1, 1, int64Max, int64Max, FitMode::fill, doubled, 2 * 9223372036854775807.0},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(testing::Message() << t.imageW << "x" << t.imageH << " on " << t.canvasW << "x"
                                    << t.canvasH << " " << rawValue(t.fit));
    const double target = decodeTarget(t.imageW, t.imageH, t.canvasW, t.canvasH, t.fit, t.clip);
    EXPECT_NEAR(target, t.want, 1e-9 * t.want);
  }
}

}  // namespace placement_geometry_test
}  // namespace quorvale
