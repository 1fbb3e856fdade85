/*
 * Builds small row widgets and ties a slider to the workspace's transactions, so that callers
 * supply only a name and the function that applies a value.
 */
#include "app/inspector/inspector_rows.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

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
  // These callbacks outlive this call, so the name is captured by copy; the workspace is captured
  // by reference and must outlive the slider.
  slider->onBegin = [&workspace, name] { workspace.beginTransaction(name); };
  // Copied here because the last line moves `apply` away; the two cannot swap places.
  slider->onChange = apply;
  slider->onEnd = [&workspace] { workspace.endTransaction(); };
  slider->setOnCommit(std::move(apply));
}

}  // namespace quorvale::app
