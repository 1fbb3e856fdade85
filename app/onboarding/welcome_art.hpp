#pragma once

// The welcome sheet's drawings, made entirely in code: a sample landscape at a time of day
// standing in for the user's photos, what a photo becomes in each kind of project, a 3:2 photo
// placed in a canvas shape, the outline of a shape, and the miniature of the window. Their
// geometry is plain functions so it can be checked without painting. None of them follows the
// text size.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVariantAnimation>
#include <QWidget>
#include <array>

#include "core/base/pixel_size.hpp"
#include "core/base/placement_enums.hpp"
#include "core/model/canvas_shape.hpp"
#include "core/model/project_template.hpp"

class QPainter;
class QPainterPath;

namespace quorvale::app {

// A rounded rectangle; every drawing here takes its corners from this one function.
QPainterPath roundedPath(const QRectF& rect, double radius);

namespace SceneArt {
struct Colour {
  double red, green, blue;
  bool operator==(const Colour&) const = default;
};
Colour skyTop(double time);
Colour horizon(double time);
Colour sun(double time);
QPointF sunCentre(double time, QSizeF size);
double sunRadius(QSizeF size);
// Sky, sun and two bands of hills filling `rect`.
void paint(QPainter& painter, const QRectF& rect, double time);
// The picture at a pixel size, cached per size and time.
const QImage& image(QSize size, double time);
}  // namespace SceneArt

// The outline of a frame of `size` fitted into 26 × 26, centred.
QRectF aspectGlyphRect(PixelSize size);

struct ShapePreviewGeometry {
  QRectF canvas;
  QRectF photo;
  QRectF background;  // the photo's cover size, for a blurred background
  bool operator==(const ShapePreviewGeometry&) const = default;
};
ShapePreviewGeometry shapePreviewGeometry(CanvasShape shape, FitMode fit, QSizeF area);
// The geometry `progress` of the way from `from` to `to` (0 gives `from`, 1 gives `to`).
ShapePreviewGeometry interpolated(const ShapePreviewGeometry& from, const ShapePreviewGeometry& to,
                                  double progress);

class AspectGlyph : public QWidget {
 public:
  AspectGlyph(PixelSize size, bool selected, QWidget* parent = nullptr);
  void setSelected(bool selected);
  QSize sizeHint() const override { return {26, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PixelSize size_;
  bool selected_;
};

class IntentArt : public QWidget {
 public:
  IntentArt(ProjectTemplate projectTemplate, QWidget* parent = nullptr);
  void setSelected(bool selected);
  static QString caption(ProjectTemplate projectTemplate);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProjectTemplate template_;
  bool selected_ = false;
};

// A new shape glides in: the canvas, the photo and the background ease to their new sizes.
// Fit and background changes show at once.
class ShapePreviewArt : public QWidget {
 public:
  static constexpr int shapeChangeMilliseconds = 250;

  explicit ShapePreviewArt(QWidget* parent = nullptr);
  void setValues(CanvasShape shape, FitMode fit, bool blurredBackground);
  // What is drawn now: the values' geometry, or a step on the way to it while a shape glides.
  ShapePreviewGeometry shownGeometry() const;
  QVariantAnimation& shapeAnimation() { return animation_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CanvasShape shape_ = CanvasShape::landscape;
  FitMode fit_ = FitMode::fill;
  bool blurred_ = false;
  bool hasValues_ = false;
  ShapePreviewGeometry from_;
  double progress_ = 1;
  QVariantAnimation animation_;
};

// The numbered accent disc of the miniature and its legend.
void paintNumberBadge(QPainter& painter, const QWidget* widget, const QRectF& box, int number);

class NumberBadge : public QWidget {
 public:
  NumberBadge(int number, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int number_;
};

// The four panels of the window in small, numbered as the legend is.
class WorkspaceMiniature : public QWidget {
 public:
  explicit WorkspaceMiniature(QWidget* parent = nullptr);
  // The panels in badge order (media, program, inspector, timeline) for a frame of `size`.
  static std::array<QRectF, 4> panels(QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvale::app
