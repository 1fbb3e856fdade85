#include "app/inspector/inspector_rows.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  if (full_ == text && !QLabel::text().isEmpty()) return;
  full_ = text;
  setToolTip(text);
  updateGeometry();
  elide();
}

QSize ElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(full_) + 1, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() {
  setText(fontMetrics().elidedText(full_, mode_, std::max(width(), 1)));
}

QLabel* rowCaption(const QString& text) {
  return styledLabel(text,
                     {.points = 10.5, .colour = Theme::textTertiary, .followsTextSize = true});
}

QWidget* toggleWithCaption(IconToggle* toggle, QLabel* caption) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(toggle);
  layout->addWidget(caption);
  layout->addStretch(1);
  return row;
}

void wireSliderSteps(SliderField* slider, Workspace& workspace, const QString& name,
                     std::function<void(double)> apply) {
  slider->onBegin = [&workspace, name] { workspace.beginTransaction(name); };
  slider->onChange = apply;
  slider->onEnd = [&workspace] { workspace.endTransaction(); };
  slider->setOnCommit(std::move(apply));
}

}  // namespace quorvale::app
