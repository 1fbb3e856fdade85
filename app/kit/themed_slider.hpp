#pragma once

// A drawn slider with a linear or logarithmic track. It holds no value of its own: it draws
// the value it is given, and a drag reports onBegin once, onChange for every movement (a press
// without movement included) and exactly one onEnd, also when the drag is cut short. It is a
// Tab stop: the arrows step the value, Page Up and Page Down by a tenth of the range, Home and
// End go to its ends, each as one adjustment (onBegin, onChange, onEnd).

#include <QWidget>
#include <functional>

#include "app/kit/drag_window_watch.hpp"
#include "app/kit/slider_scale.hpp"
#include "core/editor/mixed.hpp"

namespace quorvale::app {

class ThemedSlider : public QWidget {
  Q_OBJECT

 public:
  explicit ThemedSlider(QWidget* parent = nullptr);
  ~ThemedSlider() override;

  std::function<void()> onBegin;
  std::function<void(double)> onChange;
  std::function<void()> onEnd;

  void setValue(Mixed<double> value);
  // The caller gives lo < hi (and lo > 0 for a logarithmic curve); anything else acts as a
  // range whose ends are equal. The step becomes a fiftieth of the range.
  void setRange(double lo, double hi, SliderCurve curve = SliderCurve::linear);
  // What an arrow key or an assistive increment adds or takes away.
  void setStep(double step);
  void setAccessibilityText(QString text);
  // Assistive technology reads and sets numbers in the units the value is spoken in: the
  // value times this factor (1 unless set).
  void setAccessibilityScale(double factor);

  const Mixed<double>& value() const { return value_; }
  const SliderScale& scale() const { return scale_; }
  double step() const { return step_; }
  bool isDragging() const { return dragging_; }
  bool isHovering() const { return hovering_; }
  QString accessibilityText() const { return accessibilityText_; }
  double accessibilityScale() const { return accessibilityScale_; }

  // The thumb centre and fill origin along the width, as drawn.
  double thumbX() const;
  double originX() const;

  // What assistive technology's increase and decrease actions do.
  void accessibilityIncrement();
  void accessibilityDecrement();
  // Sets `value` (limited to the range) as one adjustment: onBegin, onChange, onEnd.
  void accessibilitySetValue(double value);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  double shownValue() const;
  void dragTo(double x);
  void endDrag();
  void adjust(double delta);

  Mixed<double> value_;
  SliderScale scale_{0.0, 1.0, SliderCurve::linear};
  double step_ = 0.02;
  QString accessibilityText_;
  double accessibilityScale_ = 1.0;
  bool dragging_ = false;
  bool hovering_ = false;
  DragWindowWatch windowWatch_{[this] { endDrag(); }};
};

}  // namespace quorvale::app
