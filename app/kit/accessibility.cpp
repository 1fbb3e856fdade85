#include "app/kit/accessibility.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/kit/themed_slider.hpp"

namespace quorvale::app {

namespace {

constexpr const char* roleProperty = "quorvale.accessibleRole";
constexpr const char* valueProperty = "quorvale.accessibleValue";
constexpr const char* selectedProperty = "quorvale.accessibleSelected";
// 0 off, 1 on, 2 mixed; absent for a control that is not checkable.
constexpr const char* checkedProperty = "quorvale.accessibleChecked";
constexpr const char* expandedProperty = "quorvale.accessibleExpanded";

QAccessible::Role qtRole(KitRole role) {
  switch (role) {
    case KitRole::slider:
      return QAccessible::Slider;
    case KitRole::button:
      return QAccessible::Button;
    case KitRole::checkBox:
      return QAccessible::CheckBox;
    case KitRole::comboBox:
      return QAccessible::ComboBox;
    case KitRole::group:
      return QAccessible::Grouping;
    case KitRole::cell:
      return QAccessible::Button;
    case KitRole::heading:
      return QAccessible::Heading;
    case KitRole::hidden:
      return QAccessible::Client;
    case KitRole::pageTab:
      return QAccessible::PageTab;
    case KitRole::pageTabList:
      return QAccessible::PageTabList;
    case KitRole::radioButton:
      return QAccessible::RadioButton;
    case KitRole::text:
      return QAccessible::StaticText;
  }
  return QAccessible::Client;
}

// The press of a control that is no button, kept as a child so it goes with the control.
class PressHook : public QObject {
 public:
  PressHook(QWidget* owner, std::function<void()> press)
      : QObject(owner), press_(std::move(press)) {}
  void press() const {
    if (press_) press_();
  }

 private:
  std::function<void()> press_;
};

// The class has no meta-object of its own, so it is told apart by its C++ type.
PressHook* pressHook(const QWidget* widget) {
  for (QObject* child : widget->children())
    if (auto* hook = dynamic_cast<PressHook*>(child)) return hook;
  return nullptr;
}

// An action runs after the call that asked for it has returned, as a click's does: what it
// opens (a menu, a modal sheet) then never blocks the caller, and it does not run on a
// widget that is gone by then (the timer goes with its context).
void later(QWidget* widget, std::function<void(QWidget*)> run) {
  QTimer::singleShot(0, widget, [widget, run = std::move(run)] {
    if (widget->isEnabled()) run(widget);
  });
}

bool isChooser(const QWidget* widget) {
  const QVariant role = widget->property(roleProperty);
  if (!role.isValid()) return false;
  const auto kind = static_cast<KitRole>(role.toInt());
  return (kind == KitRole::group || kind == KitRole::pageTabList) &&
         widget->focusPolicy() != Qt::NoFocus;
}

// The chosen item of a chooser: its selected kit child that takes no focus of its own.
QWidget* chosenItem(const QWidget* chooser) {
  if (!isChooser(chooser)) return nullptr;
  for (QObject* child : chooser->children()) {
    auto* item = qobject_cast<QWidget*>(child);
    if (item != nullptr && item->focusPolicy() == Qt::NoFocus &&
        item->property(roleProperty).isValid() && kitAccessibleSelected(item))
      return item;
  }
  return nullptr;
}

// Whether `item` is the chosen item of a chooser that has the keyboard focus: the item the
// focus is on to assistive technology, as a list's current item is.
bool standsForFocus(const QWidget* item) {
  const QWidget* chooser = item->parentWidget();
  return chooser != nullptr && chooser->hasFocus() && chosenItem(chooser) == item;
}

void notifyFocus(QWidget* widget) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(widget, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

// Sends the focus on to a chooser's chosen item once the chooser has taken the focus (Qt tells
// of the chooser's focus after its focus-in event, so the item's comes after that).
class ChooserFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && QAccessible::isActive()) {
      auto* chooser = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, chooser, [chooser] {
        if (QWidget* chosen = chosenItem(chooser); chosen != nullptr && standsForFocus(chosen))
          notifyFocus(chosen);
      });
    }
    return false;
  }
};

class KitAccessible : public QAccessibleWidget,
                      public QAccessibleValueInterface,
                      public QAccessibleTextInterface {
 public:
  KitAccessible(QWidget* widget, KitRole role)
      : QAccessibleWidget(widget, qtRole(role)), role_(role) {}

  KitRole kitRole() const { return role_; }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface && slider() != nullptr)
      return static_cast<QAccessibleValueInterface*>(this);
    // A menu's face reads as its text, where readers look for a combo box's choice.
    if (type == QAccessible::TextInterface && role_ == KitRole::comboBox)
      return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      if (const ThemedSlider* s = slider()) return s->accessibilityText();
      return kitAccessibleValue(widget());
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (role_ == KitRole::hidden) s.invisible = true;
    if (standsForFocus(widget())) {
      s.focusable = true;
      s.focused = true;
    }
    if (role_ == KitRole::pageTab || role_ == KitRole::cell) s.selectable = true;
    if (kitAccessibleSelected(widget())) {
      s.selectable = true;
      s.selected = true;
      s.checked = role_ != KitRole::slider && role_ != KitRole::pageTab;
    }
    if (const QVariant checked = widget()->property(checkedProperty); checked.isValid()) {
      s.checkable = true;
      s.checked = checked.toInt() == 1;
      s.checkStateMixed = checked.toInt() == 2;
    }
    if (const QVariant expanded = widget()->property(expandedProperty); expanded.isValid()) {
      s.expandable = true;
      s.expanded = expanded.toBool();
      s.collapsed = !expanded.toBool();
    }
    return s;
  }

  // A chooser holding the keyboard focus is on its chosen item.
  QAccessibleInterface* focusChild() const override {
    if (QWidget* chosen = chosenItem(widget()); chosen != nullptr && standsForFocus(chosen))
      return QAccessible::queryAccessibleInterface(chosen);
    return QAccessibleWidget::focusChild();
  }

  QStringList actionNames() const override {
    switch (role_) {
      case KitRole::slider:
        return {increaseAction(), decreaseAction()};
      case KitRole::group:
      case KitRole::heading:
      case KitRole::hidden:
      case KitRole::pageTabList:
      case KitRole::text:
        return {};
      case KitRole::comboBox:
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
      case KitRole::button:
      case KitRole::checkBox:
      case KitRole::cell:
      case KitRole::pageTab:
      case KitRole::radioButton:
        break;
    }
    const QString click =
        widget()->property(checkedProperty).isValid() ? toggleAction() : pressAction();
    return QStringList{click} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (ThemedSlider* s = slider()) {
      if (name == increaseAction())
        s->accessibilityIncrement();
      else if (name == decreaseAction())
        s->accessibilityDecrement();
      return;
    }
    if (!actionNames().contains(name)) return;
    if (name == showMenuAction()) {
      later(widget(), [](QWidget* w) {
        if (auto* button = qobject_cast<QPushButton*>(w)) button->showMenu();
      });
    } else if (name == pressAction() || name == toggleAction()) {
      later(widget(), [](QWidget* w) {
        if (const PressHook* hook = pressHook(w))
          hook->press();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
          button->click();
      });
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

  // The value interface of sliders, in the units the value is spoken in.
  QVariant currentValue() const override {
    const ThemedSlider* s = slider();
    const auto first = s->value().firstValue();
    if (!first || std::isnan(*first)) return QVariant();
    return *first * s->accessibilityScale();
  }
  void setCurrentValue(const QVariant& value) override {
    ThemedSlider* s = slider();
    bool ok = false;
    const double spoken = value.toDouble(&ok);
    if (ok && s->isEnabled()) s->accessibilitySetValue(spoken / s->accessibilityScale());
  }
  QVariant maximumValue() const override { return bound(true); }
  QVariant minimumValue() const override { return bound(false); }
  QVariant minimumStepSize() const override {
    const ThemedSlider* s = slider();
    return std::abs(s->step() * s->accessibilityScale());
  }

  // The text interface of menus: the face's text, read only, with no selection or cursor.
  QString text(int startOffset, int endOffset) const override {
    const QString face = kitAccessibleValue(widget());
    const int start = std::clamp(startOffset, 0, static_cast<int>(face.size()));
    const int end = endOffset < 0 ? static_cast<int>(face.size())
                                  : std::clamp(endOffset, start, static_cast<int>(face.size()));
    return face.mid(start, end - start);
  }
  int characterCount() const override {
    return static_cast<int>(kitAccessibleValue(widget()).size());
  }
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    return {};
  }

 private:
  ThemedSlider* slider() const { return qobject_cast<ThemedSlider*>(widget()); }
  double bound(bool upper) const {
    const ThemedSlider* s = slider();
    const double a = s->scale().lo() * s->accessibilityScale();
    const double b = s->scale().hi() * s->accessibilityScale();
    return upper ? std::max(a, b) : std::min(a, b);
  }

  KitRole role_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(roleProperty);
  if (!role.isValid()) return nullptr;
  return new KitAccessible(widget, static_cast<KitRole>(role.toInt()));
}

void notifyState(QWidget* widget, void (*mark)(QAccessible::State&)) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  mark(changed);
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void setKitAccessibleRole(QWidget* widget, KitRole role) {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
  widget->setProperty(roleProperty, static_cast<int>(role));
  if (role == KitRole::group || role == KitRole::pageTabList) {
    static ChooserFocus* const chooserFocus = new ChooserFocus(qApp);
    widget->removeEventFilter(chooserFocus);
    widget->installEventFilter(chooserFocus);
  }
  // Setting a widget's accessible name makes and keeps a plain interface for it; one made
  // before the role was known, or for a role a subclass has replaced, goes, so the next
  // question gets the kit's for this role.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
  if (const auto* kit = dynamic_cast<KitAccessible*>(made);
      made != nullptr && (kit == nullptr || kit->kitRole() != role))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setKitAccessibleValue(QWidget* widget, const QString& value) {
  if (widget->property(valueProperty).toString() == value &&
      widget->property(valueProperty).isValid())
    return;
  widget->setProperty(valueProperty, value);
  notifyAccessibleValue(widget);
}

void setKitAccessibleSelected(QWidget* widget, bool selected) {
  if (widget->property(selectedProperty).toBool() == selected) return;
  widget->setProperty(selectedProperty, selected);
  if (!QAccessible::isActive()) return;
  // Where being chosen also reads as checked, the checked state changed with it.
  const QVariant role = widget->property(roleProperty);
  const auto kind = role.isValid() ? static_cast<KitRole>(role.toInt()) : KitRole::button;
  if (kind != KitRole::slider && kind != KitRole::pageTab)
    notifyState(widget, [](QAccessible::State& s) {
      s.selected = true;
      s.checked = true;
    });
  // Selection events are what reaches a reader as the selected state's change.
  QAccessibleEvent event(widget,
                         selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
  QAccessible::updateAccessibility(&event);
  // A chooser with the focus moves it to its new choice, as a list moves its current item.
  if (selected && standsForFocus(widget)) notifyFocus(widget);
}

void setKitAccessibleChecked(QWidget* widget, std::optional<bool> checked) {
  const int state = !checked ? 2 : *checked ? 1 : 0;
  const QVariant old = widget->property(checkedProperty);
  if (old.isValid() && old.toInt() == state) return;
  widget->setProperty(checkedProperty, state);
  notifyState(widget, [](QAccessible::State& s) {
    s.checked = true;
    s.checkStateMixed = true;
  });
}

void clearKitAccessibleChecked(QWidget* widget) {
  if (!widget->property(checkedProperty).isValid()) return;
  widget->setProperty(checkedProperty, QVariant());
  notifyState(widget, [](QAccessible::State& s) { s.checkable = true; });
}

void setKitAccessibleExpanded(QWidget* widget, bool expanded) {
  const QVariant old = widget->property(expandedProperty);
  if (old.isValid() && old.toBool() == expanded) return;
  widget->setProperty(expandedProperty, expanded);
  notifyState(widget, [](QAccessible::State& s) {
    s.expanded = true;
    s.collapsed = true;
  });
}

void setKitAccessiblePress(QWidget* widget, std::function<void()> press) {
  delete pressHook(widget);
  new PressHook(widget, std::move(press));
}

void notifyAccessibleValue(QWidget* widget) {
  if (!QAccessible::isActive()) return;
  // The Linux bridge forwards a value change only from an object with a Value interface (or
  // a combo box) and complains of any other; a control whose value is only its text tells
  // its change by the state or name that changes with it.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  if (face == nullptr ||
      (face->valueInterface() == nullptr && face->role() != QAccessible::ComboBox))
    return;
  QAccessibleValueChangeEvent event(widget, QVariant());
  QAccessible::updateAccessibility(&event);
}

QString kitAccessibleValue(const QWidget* widget) {
  return widget->property(valueProperty).toString();
}

bool kitAccessibleSelected(const QWidget* widget) {
  return widget->property(selectedProperty).toBool();
}

}  // namespace quorvale::app
