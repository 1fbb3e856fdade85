#pragma once

// What assistive technology learns of the kit's painted controls: a role, a name (the widget's
// accessible name), a value, the selected, checked and expanded states, and the action a click
// does (Press, Toggle or ShowMenu; increase and decrease for sliders), which works as the
// click does. A group or tab list that takes the keyboard focus itself stands for its chosen
// item: to assistive technology the focus is on that item, and moves with each new choice.
// Changes go out as the events Qt's AT-SPI bridge turns into signals: selection events for the
// selected state, value events only from sliders and menus.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quorvale::app {

// `heading` marks a panel or section title; `hidden` keeps a purely mechanical widget (a split
// handle) or a label its control already names out of what assistive technology presents.
// `pageTab` is one tab of a `pageTabList`; `radioButton` one choice of a group of which one is
// chosen (give it its checked state); `text` a line read as its accessible name.
enum class KitRole {
  slider,
  button,
  checkBox,
  comboBox,
  group,
  cell,
  heading,
  hidden,
  pageTab,
  pageTabList,
  radioButton,
  text
};

// Marks `widget` as a kit control; the first call installs the interface factory.
void setKitAccessibleRole(QWidget* widget, KitRole role);
void setKitAccessibleValue(QWidget* widget, const QString& value);
void setKitAccessibleSelected(QWidget* widget, bool selected);
// Makes the control checkable and gives its state; absent is the mixed state of a selection
// that disagrees.
void setKitAccessibleChecked(QWidget* widget, std::optional<bool> checked);
// Makes the control a plain one again, with no checked state: a toggle that is never lit acts
// as a button.
void clearKitAccessibleChecked(QWidget* widget);
// Makes the control expandable and gives its state.
void setKitAccessibleExpanded(QWidget* widget, bool expanded);
// What pressing a control that is no QAbstractButton does (a button's press is its click).
void setKitAccessiblePress(QWidget* widget, std::function<void()> press);
// Tells listeners the value changed (the slider reads its own), where it can be read as a value:
// from a slider or a menu.
void notifyAccessibleValue(QWidget* widget);

QString kitAccessibleValue(const QWidget* widget);
bool kitAccessibleSelected(const QWidget* widget);

}  // namespace quorvale::app
