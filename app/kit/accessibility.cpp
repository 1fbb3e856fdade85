#include "app/kit/accessibility.hpp"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include "app/kit/themed_slider.hpp"

namespace quorvale::app {

namespace {

constexpr const char* roleProperty = "quorvale.accessibleRole";
constexpr const char* valueProperty = "quorvale.accessibleValue";
constexpr const char* selectedProperty = "quorvale.accessibleSelected";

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
  }
  return QAccessible::Client;
}

class KitAccessible : public QAccessibleWidget {
 public:
  KitAccessible(QWidget* widget, KitRole role)
      : QAccessibleWidget(widget, qtRole(role)), role_(role) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      if (const auto* slider = qobject_cast<const ThemedSlider*>(widget()))
        return slider->accessibilityText();
      return kitAccessibleValue(widget());
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (role_ == KitRole::hidden) s.invisible = true;
    if (kitAccessibleSelected(widget())) {
      s.selectable = true;
      s.selected = true;
      s.checked = role_ != KitRole::slider;
    }
    return s;
  }

  QStringList actionNames() const override {
    if (role_ == KitRole::slider) return {increaseAction(), decreaseAction()};
    if (role_ == KitRole::group || role_ == KitRole::heading || role_ == KitRole::hidden) return {};
    return QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (auto* slider = qobject_cast<ThemedSlider*>(widget())) {
      if (name == increaseAction())
        slider->accessibilityIncrement();
      else if (name == decreaseAction())
        slider->accessibilityDecrement();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  KitRole role_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(roleProperty);
  if (!role.isValid()) return nullptr;
  return new KitAccessible(widget, static_cast<KitRole>(role.toInt()));
}

}  // namespace

void setKitAccessibleRole(QWidget* widget, KitRole role) {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
  widget->setProperty(roleProperty, static_cast<int>(role));
  // Setting a widget's accessible name makes and keeps a plain interface for it; one made
  // before the role was known goes, so the next question gets the kit's.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
  if (made != nullptr && dynamic_cast<KitAccessible*>(made) == nullptr)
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
  widget->setProperty(selectedProperty, selected);
}

void notifyAccessibleValue(QWidget* widget) {
  if (!QAccessible::isActive()) return;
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
