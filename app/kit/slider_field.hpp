#pragma once

// A labelled slider beside a number field for the exact value: the slider drags in model
// units, the field types in display units (displayScale 100 shows 0...1 as 0...100).

#include <QWidget>
#include <functional>
#include <optional>

#include "app/kit/slider_scale.hpp"
#include "core/editor/mixed.hpp"

namespace quorvale::app {

class NumberField;
class PropertyRow;
class ThemedSlider;

struct SliderFieldOptions {
  double lo = 0.0;
  double hi = 1.0;
  double displayScale = 1.0;  // 0 or not finite counts as 1
  QString unit;
  int decimals = 0;
  std::optional<std::pair<double, double>> typedRange;  // model units; the slider's range if absent
  SliderCurve curve = SliderCurve::linear;
};

class SliderField : public QWidget {
  Q_OBJECT

 public:
  SliderField(const QString& label, SliderFieldOptions options, QWidget* parent = nullptr);

  std::function<void()> onBegin;
  std::function<void(double)> onChange;
  std::function<void()> onEnd;

  void setValue(Mixed<double> value);
  // Bound to the items a typed number is for; see NumberField::setOnCommit.
  void setOnCommit(std::function<void(double)> commit);

  ThemedSlider* slider() const { return slider_; }
  NumberField* field() const { return field_; }
  PropertyRow* row() const { return row_; }
  double displayScale() const { return displayScale_; }

 private:
  QString spokenValue() const;

  SliderFieldOptions options_;
  double displayScale_;
  Mixed<double> value_;
  ThemedSlider* slider_;
  NumberField* field_;
  PropertyRow* row_;
};

}  // namespace quorvale::app
