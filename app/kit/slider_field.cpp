/*
 * Joins a slider in model units to a number field in display units. Values set from outside are
 * multiplied by the display scale on their way to the field and to the spoken text, and typed
 * numbers are divided by it before they are committed. Slider drags pass through unscaled.
 */
#include "app/kit/slider_field.hpp"

#include <QHBoxLayout>
#include <cmath>

#include "app/kit/number_field.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/themed_slider.hpp"
#include "core/editor/number_input.hpp"

namespace quorvale::app {

SliderField::SliderField(const QString& label, SliderFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  displayScale_ = (options_.displayScale != 0 && std::isfinite(options_.displayScale))
                      ? options_.displayScale
                      : 1.0;
  // Where asserts are compiled out, the fallback of 1 chosen above stands, so later divisions by
  // the scale stay valid.
  Q_ASSERT_X(options_.displayScale != 0 && std::isfinite(options_.displayScale), "SliderField",
             "a non-zero, finite display scale");

  auto* control = new QWidget;
  auto* layout = new QHBoxLayout(control);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  slider_ = new ThemedSlider(control);
  slider_->setRange(options_.lo, options_.hi, options_.curve);
  slider_->setAccessibleName(label);
  slider_->setAccessibilityScale(displayScale_);
  // The callback is looked up when the drag happens, so an owner may set or replace it after
  // construction.
  slider_->onBegin = [this] {
    if (onBegin) onBegin();
  };
  slider_->onChange = [this](double v) {
    if (onChange) onChange(v);
  };
  slider_->onEnd = [this] {
    if (onEnd) onEnd();
  };

  field_ = new NumberField(label, control);
  // The slider beside it has the row's name; the field keeps the identifier the label makes.
  field_->setAccessibleName(label + QStringLiteral(" value"));
  field_->setUnit(options_.unit);
  field_->setDecimals(options_.decimals);
  field_->setBaseWidth(56);
  const auto [typedLo, typedHi] = options_.typedRange.value_or(std::pair{options_.lo, options_.hi});
  // A negative scale swaps the ends: 0 to 1 at -100 becomes 0 to -100, which has to be passed as
  // -100 to 0.
  field_->setRange(std::min(typedLo * displayScale_, typedHi * displayScale_),
                   std::max(typedLo * displayScale_, typedHi * displayScale_));

  layout->addWidget(slider_, 1);
  layout->addWidget(field_, 0);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  row_ = new PropertyRow(label, control, Qt::AlignVCenter, this);
  outer->addWidget(row_);
  slider_->setAccessibilityText(spokenValue());
}

void SliderField::setValue(Mixed<double> value) {
  value_ = value;
  slider_->setValue(value);
  const double factor = displayScale_;
  field_->setValue(value.map([factor](double v) { return v * factor; }));
  slider_->setAccessibilityText(spokenValue());
}

// With a scale of 100, typing 50 commits 0.5. An empty `commit` is passed on as an empty Commit,
// since a wrapper around it would throw when called.
void SliderField::setOnCommit(std::function<void(double)> commit) {
  const double factor = displayScale_;
  field_->setOnCommit(commit ? NumberField::Commit([commit = std::move(commit), factor](
                                                       double typed) { commit(typed / factor); })
                             : NumberField::Commit());
}

// Mixed is tested first, because a mixed value has no single number to format; with no value at
// all the text is empty.
QString SliderField::spokenValue() const {
  if (value_.isMixed()) return QStringLiteral("Mixed");
  const auto v = value_.value();
  if (!v) return QString();
  QString text = QString::fromStdString(NumberInput::format(*v * displayScale_, options_.decimals));
  if (!options_.unit.isEmpty()) text += QLatin1Char(' ') + options_.unit;
  return text;
}

}  // namespace quorvale::app
