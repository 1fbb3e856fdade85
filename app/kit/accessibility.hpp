#pragma once

// What assistive technology learns of the kit's painted controls: a role, a name (the widget's
// accessible name), a value and the selected state, and for sliders the increase and decrease
// actions.

#include <QString>

class QWidget;

namespace quorvale::app {

// `heading` marks a panel or section title; `hidden` keeps a purely mechanical widget (a split
// handle) out of what assistive technology presents.
enum class KitRole { slider, button, checkBox, comboBox, group, cell, heading, hidden };

// Marks `widget` as a kit control; the first call installs the interface factory.
void setKitAccessibleRole(QWidget* widget, KitRole role);
void setKitAccessibleValue(QWidget* widget, const QString& value);
void setKitAccessibleSelected(QWidget* widget, bool selected);
// Tells listeners the value changed (the slider reads its own).
void notifyAccessibleValue(QWidget* widget);

QString kitAccessibleValue(const QWidget* widget);
bool kitAccessibleSelected(const QWidget* widget);

}  // namespace quorvale::app
