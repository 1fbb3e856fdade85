#include "app/onboarding/welcome_art.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include "app/kit/kit_test_support.hpp"

namespace quorvale::app {
namespace welcome_art_test {

void expectNear(const ShapePreviewGeometry& a, const ShapePreviewGeometry& b) {
  for (const auto& [x, y] : {std::pair{a.canvas, b.canvas}, std::pair{a.photo, b.photo},
                             std::pair{a.background, b.background}}) {
    EXPECT_NEAR(x.x(), y.x(), 1e-9);
    EXPECT_NEAR(x.y(), y.y(), 1e-9);
    EXPECT_NEAR(x.width(), y.width(), 1e-9);
    EXPECT_NEAR(x.height(), y.height(), 1e-9);
  }
}

struct PreviewFixture {
  PreviewFixture() {
    art.resize(338, 290);
    art.setValues(CanvasShape::landscape, FitMode::fit, false);
  }
  ShapePreviewGeometry geometry(CanvasShape shape, FitMode fit = FitMode::fit) const {
    return shapePreviewGeometry(shape, fit, {338, 290});
  }
  ShapePreviewArt art;
};

TEST(ShapePreviewArt, ANewShapeEasesInAndFitChangesShowAtOnce) {
  PreviewFixture f;
  QVariantAnimation& glide = f.art.shapeAnimation();
  EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);  // the first values show at once
  EXPECT_EQ(glide.duration(), 250);
  EXPECT_EQ(glide.easingCurve().type(), QEasingCurve::InOutCubic);

  f.art.setValues(CanvasShape::square, FitMode::fit, false);
  EXPECT_EQ(glide.state(), QAbstractAnimation::Running);
  const auto from = f.geometry(CanvasShape::landscape), to = f.geometry(CanvasShape::square);
  glide.setCurrentTime(0);
  expectNear(f.art.shownGeometry(), from);
  glide.setCurrentTime(125);
  const auto halfway = interpolated(from, to, 0.5);  // the curve is symmetric about its middle
  expectNear(f.art.shownGeometry(), halfway);

  // Halfway, the picture's left edge lies between the wide canvas's and the square's: a point
  // the wide canvas covered is already bare, one the square leaves bare is still painted.
  ASSERT_NEAR(halfway.canvas.left(), 12, 1e-9);
  const QImage picture = f.art.grab().toImage();
  const QColor bare = picture.pixelColor(1, 1);  // outside every canvas
  EXPECT_EQ(picture.pixelColor(9, 145), bare);
  EXPECT_NE(picture.pixelColor(15, 145), bare);

  // A second shape mid-way turns from where the drawing is.
  f.art.setValues(CanvasShape::vertical, FitMode::fit, false);
  glide.setCurrentTime(0);
  expectNear(f.art.shownGeometry(), halfway);
  glide.setCurrentTime(250);
  EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);
  expectNear(f.art.shownGeometry(), f.geometry(CanvasShape::vertical));

  // Fit and the blurred background never glide.
  for (const auto& [fit, blurred] :
       {std::pair{FitMode::fill, false}, std::pair{FitMode::fill, true}}) {
    f.art.setValues(CanvasShape::vertical, fit, blurred);
    EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);
    expectNear(f.art.shownGeometry(), f.geometry(CanvasShape::vertical, fit));
  }
}

}  // namespace welcome_art_test
}  // namespace quorvale::app
