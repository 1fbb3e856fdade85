#pragma once

// Row pieces several inspector tabs build alike: a toggle with its caption, a caption in the
// tertiary ink, and a slider whose drag is one undo step and whose typed value is another.

#include <QLabel>
#include <QString>
#include <functional>

#include "app/kit/elided_label.hpp"

class QWidget;

namespace quorvale::app {

class IconToggle;
class SliderField;
class Workspace;

// A caption at the row caption size (10.5 points at the small text size), tertiary ink.
QLabel* rowCaption(const QString& text);

// `toggle` and its caption side by side, 8 points apart.
QWidget* toggleWithCaption(IconToggle* toggle, QLabel* caption);

// A drag opens a transaction under `name` and closes it at its end, so the drag is one step;
// every move and a typed value go through `apply`.
void wireSliderSteps(SliderField* slider, Workspace& workspace, const QString& name,
                     std::function<void(double)> apply);

}  // namespace quorvale::app
