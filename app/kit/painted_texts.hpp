#pragma once

// For tests: every text a widget and its children paint, with the font family and weight it is
// painted in, taken from a paint device that records text items instead of drawing pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QWidget>
#include <vector>

namespace quorvale::app::testing {

struct PaintedText {
  QString text;
  QString family;
  int weight = 0;  // on the OpenType scale QFont uses
};

class TextRecordingEngine : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    texts.push_back({item.text(), item.font().family(), item.font().weight()});
  }
  Type type() const override { return QPaintEngine::User; }

  std::vector<PaintedText> texts;
};

class TextRecordingDevice : public QPaintDevice {
 public:
  explicit TextRecordingDevice(const QWidget& like) : like_(like) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<PaintedText>& texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return like_.width();
      case PdmHeight:
        return like_.height();
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDpiX:
        return like_.logicalDpiX();
      case PdmDpiY:
        return like_.logicalDpiY();
      case PdmPhysicalDpiX:
        return like_.physicalDpiX();
      case PdmPhysicalDpiY:
        return like_.physicalDpiY();
      case PdmWidthMM:
        return like_.widthMM();
      case PdmHeightMM:
        return like_.heightMM();
      default:
        return like_.colorCount();
    }
  }

 private:
  const QWidget& like_;
  mutable TextRecordingEngine engine_;
};

// What `widget` and its visible children paint, in painting order.
inline std::vector<PaintedText> paintedTexts(QWidget& widget) {
  TextRecordingDevice device(widget);
  widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.texts();
}

}  // namespace quorvale::app::testing
