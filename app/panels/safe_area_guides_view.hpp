#pragma once

// The safe-area guides over the monitor's picture: action safe, title safe and, on tall
// canvases, the zone that apps overlay with their interface, with a centre cross. The canvas
// lays it over its whole area and tells it where the picture lies, so a label may stand in
// the margin around the picture; it never takes the pointer, so a click reaches the canvas.

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QFontMetricsF;

#include "app/panels/monitor_geometry.hpp"
#include "core/base/pixel_size.hpp"

namespace quorvale::app {

class SafeAreaGuidesView : public QWidget {
  Q_OBJECT

 public:
  // Below these sizes the labels are left out; at or below `minimumSide` nothing is drawn.
  static constexpr double labelMinimumWidth = 220;
  static constexpr double labelMinimumHeight = 160;
  static constexpr double minimumSide = 8;

  explicit SafeAreaGuidesView(QWidget* parent = nullptr);

  PixelSize canvasSize() const { return canvasSize_; }
  void setCanvasSize(PixelSize size);
  double textScale() const { return textScale_; }
  void setTextScale(double scale);
  // Where the picture lies in this view; until given one, the whole view.
  QRectF picture() const;
  void setPicture(const QRectF& picture);

  // Each guide of the canvas in this view's coordinates, in drawing order.
  std::vector<MonitorGeometry::GuideFrame> guideFrames() const;
  // The label's point size at the current text scale.
  double labelPoints() const;

  struct Label {
    QString text;
    QPointF origin;  // the text's top-left corner
    QRectF backing;  // the dark plate under it
    QColor colour;
    bool operator==(const Label&) const = default;
  };
  // The guides' labels where the picture is large enough for them, else none. Action safe's
  // stands outside its frame, by its top-right corner (else its bottom-right one), where the
  // view has room for it there; where it has none, it is left out rather than set inside
  // title safe, where it would seem to name the inner frame.
  std::vector<Label> labels() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The labels of `frames`, measured with `metrics`: what painting has already worked out.
  std::vector<Label> labels(const std::vector<MonitorGeometry::GuideFrame>& frames,
                            const QFontMetricsF& metrics) const;

  PixelSize canvasSize_{1920, 1080};
  std::optional<QRectF> picture_;
  double textScale_ = 1;
};

}  // namespace quorvale::app
